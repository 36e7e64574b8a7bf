#include "Platform/XBase/TagCursor.h"

#include <algorithm>
#include <vector>

#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

[[noreturn]] void bad(const std::string& what) { fail(err::BadIndex, "Damaged index: " + what); }

// Leaves are read 32 pages at a time.
constexpr size_t kLeafBlock = 32 * cdx::kPageSize;
// Times a step may find the tree changed under it and start again from the root.
constexpr int kMaxReplace = 64;

// Entry i of a leaf decoded flat, against `e` in index order (key bytes, then
// record number): below 0, 0 or above 0.
int compareEntry(const Node& leaf, size_t i, size_t keyLength, const KeyEntry& e) {
  if (const int c = std::string_view(leaf.flatKeys).substr(i * keyLength, keyLength).compare(e.key); c != 0) return c;
  return leaf.recNos[i] < e.recNo ? -1 : leaf.recNos[i] > e.recNo ? 1 : 0;
}

// A leaf's entries must rise strictly (key, then record number): the walk relies
// on it to give each entry once and to end, and the search within a leaf on it.
// One comparison per entry, against the decoding that made them.
void checkRising(const Node& leaf, size_t keyLength) {
  const std::string_view keys(leaf.flatKeys);
  for (size_t i = 1; i < leaf.recNos.size(); ++i) {
    const int c = keys.substr((i - 1) * keyLength, keyLength).compare(keys.substr(i * keyLength, keyLength));
    if (c > 0 || (c == 0 && leaf.recNos[i - 1] >= leaf.recNos[i])) bad("leaf keys out of order");
  }
}

// The first entry of a flat leaf that is above `e` (`after`), or not below it.
size_t boundOf(const Node& leaf, size_t keyLength, const KeyEntry& e, bool after) {
  size_t low = 0, high = leaf.recNos.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const int c = compareEntry(leaf, mid, keyLength, e);
    if (c < 0 || (after && c == 0)) low = mid + 1;
    else high = mid;
  }
  return low;
}

}  // namespace

TagCursor::TagCursor(const File& file, uint32_t headerOffset, size_t keyLength, char trail, bool descending,
                     const RetryPolicy& lockRetry)
    : file_(file), headerOffset_(headerOffset), keyLength_(keyLength), trail_(trail), descending_(descending),
      lockRetry_(lockRetry) {}

uint32_t TagCursor::root() {
  const std::string b = file_.readAt(headerOffset_, 4);
  ++reads_;
  if (b.size() < 4) bad("tag header beyond the end of the file");
  return le32(b.data());
}

Node TagCursor::readNode(uint32_t page, bool leafBlock) {
  if (page % cdx::kPageSize != 0 || page < cdx::kPageSize) bad("node offset");
  if (leafBlock) {
    const bool held = page >= blockStart_ && uint64_t{page} + cdx::kPageSize <= blockStart_ + block_.size();
    if (!held) {
      blockStart_ = page / kLeafBlock * kLeafBlock;
      block_ = file_.readAt(blockStart_, kLeafBlock);
      ++reads_;
    }
    const size_t at = static_cast<size_t>(page - blockStart_);
    // A page the file does not reach parses as cut short: damage.
    return parseNode(at < block_.size() ? std::string_view(block_).substr(at, cdx::kPageSize) : std::string_view(),
                     keyLength_, trail_, true);
  }
  ++reads_;
  return parseNode(file_.readAt(page, cdx::kPageSize), keyLength_, trail_, true);
}

void TagCursor::forget() { block_.clear(); }

void TagCursor::resumeAfter(const std::optional<KeyEntry>& e) {
  forget();
  replaced_ = 0;
  lastGiven();
  if (e) last_ = e;
  if (page_ == 0 && !e) return;  // at the end, or not yet placed: nothing to find again
  if (last_) place(*last_, true);
  else if (sought_) place(*sought_, false);
}

// One path from the root to a leaf under the index's shared lock, the child at
// each level chosen by `child`; the leaf becomes the cursor's page. A page seen
// twice or a path longer than any sound tree is damage.
void TagCursor::descend(const std::function<uint32_t(const Node&)>& child) {
  std::vector<uint32_t> seen;
  const ScopedLock reading(file_.fd(), lockpos::kHeader, 1, false, lockRetry_, "The index");
  forget();
  for (uint32_t page = root();;) {
    if (seen.size() > cdx::kMaxDepth || std::find(seen.begin(), seen.end(), page) != seen.end())
      bad("tree loops or is too deep");
    seen.push_back(page);
    Node node = readNode(page, false);
    if (node.isLeaf()) {
      checkRising(node, keyLength_);
      page_ = page;
      leaf_ = std::move(node);
      return;
    }
    page = child(node);
  }
}

KeyEntry TagCursor::entryAt(size_t i) const {
  return KeyEntry{leaf_.flatKeys.substr(i * keyLength_, keyLength_), leaf_.recNos[i]};
}

const std::optional<KeyEntry>& TagCursor::lastGiven() {
  if (lastInLeaf_) last_ = entryAt(lastAt_);
  lastInLeaf_ = false;
  return last_;
}

std::optional<KeyEntry> TagCursor::first() {
  page_ = 0;
  last_.reset();
  lastInLeaf_ = false;
  sought_.reset();
  replaced_ = 0;
  emptyLeaves_ = 0;
  descend([this](const Node& node) {
    if (node.children.empty()) bad("empty interior node");
    return descending_ ? node.children.back() : node.children.front();
  });
  at_ = 0;
  return copied(give());
}

std::optional<KeyEntry> TagCursor::seek(const KeyEntry& e) {
  last_.reset();
  lastInLeaf_ = false;
  sought_ = e;
  replaced_ = 0;
  emptyLeaves_ = 0;
  place(e, false);
  return copied(give());
}

void TagCursor::place(const KeyEntry& e, bool after) {
  page_ = 0;
  descend([this, &e](const Node& node) {
    // The first child whose highest key is not less than e, else the last.
    if (node.keys.empty() || node.children.size() != node.keys.size()) bad("empty interior node");
    const auto at = std::lower_bound(node.keys.begin(), node.keys.end(), e, keyLess);
    return node.children[std::min(static_cast<size_t>(at - node.keys.begin()), node.keys.size() - 1)];
  });
  if (!descending_) {
    at_ = boundOf(leaf_, keyLength_, e, after);
  } else {
    // Walking down: the last entry not above e (below it when `after`).
    at_ = leaf_.recNos.size() - boundOf(leaf_, keyLength_, e, !after);
  }
}

const KeyEntry* TagCursor::next() {
  replaced_ = 0;
  return give();
}

const KeyEntry* TagCursor::give() {
  for (;;) {
    if (page_ == 0) return nullptr;
    const size_t count = leaf_.recNos.size();
    if (at_ < count) {
      lastAt_ = descending_ ? count - 1 - at_ : at_;
      lastInLeaf_ = true;
      ++at_;
      given_.key.assign(leaf_.flatKeys, lastAt_ * keyLength_, keyLength_);
      given_.recNo = leaf_.recNos[lastAt_];
      return &given_;
    }
    if (!nextLeaf()) return nullptr;
  }
}

size_t TagCursor::nextInto(size_t most, FreshVector<uint32_t>& records, FreshString& keys) {
  size_t given = 0;
  replaced_ = 0;
  while (given < most) {
    if (page_ == 0) break;
    const size_t count = leaf_.recNos.size();
    if (at_ >= count) {
      if (!nextLeaf()) break;
      continue;
    }
    const size_t n = std::min(count - at_, most - given);
    if (!descending_) {
      keys.append(leaf_.flatKeys, at_ * keyLength_, n * keyLength_);
      records.insert(records.end(), leaf_.recNos.begin() + static_cast<std::ptrdiff_t>(at_),
                     leaf_.recNos.begin() + static_cast<std::ptrdiff_t>(at_ + n));
      lastAt_ = at_ + n - 1;
    } else {
      for (size_t k = 0; k < n; ++k) {
        const size_t i = count - 1 - (at_ + k);
        keys.append(leaf_.flatKeys, i * keyLength_, keyLength_);
        records.push_back(leaf_.recNos[i]);
      }
      lastAt_ = count - at_ - n;
    }
    lastInLeaf_ = true;
    at_ += n;
    given += n;
    replaced_ = 0;  // only finding the place again without giving anything is bounded
  }
  return given;
}

bool TagCursor::nextLeaf() {
  lastGiven();  // kept beyond the leaf
  const uint32_t neighbour = descending_ ? leaf_.left : leaf_.right;
  if (neighbour == cdx::kNone) {
    page_ = 0;
    return false;
  }
  Node node;
  bool follows = true;
  try {
    if (neighbour >= blockStart_ && uint64_t{neighbour} + cdx::kPageSize <= blockStart_ + block_.size()) {
      node = readNode(neighbour, true);  // read with the block, under its lock
    } else {
      const ScopedLock reading(file_.fd(), lockpos::kHeader, 1, false, lockRetry_, "The index");
      node = readNode(neighbour, true);
    }
  } catch (const rt::Error& e) {
    // A page that is no node (freed since, or beyond the file's end now) is a
    // change of the tree too; real damage is met again from the root.
    if (e.number() != err::BadIndex) throw;
    follows = false;
  }
  // The neighbour must still be the leaf after this one, holding keys after the last given.
  follows = follows && node.isLeaf() && (descending_ ? node.right : node.left) == page_;
  if (follows && last_ && !node.recNos.empty())
    follows = descending_ ? compareEntry(node, node.recNos.size() - 1, keyLength_, *last_) < 0
                          : compareEntry(node, 0, keyLength_, *last_) > 0;
  if (follows) {
    checkRising(node, keyLength_);
    // Empty leaves one after another, more than the file has pages: their links loop.
    if (!node.recNos.empty()) emptyLeaves_ = 0;
    else if (++emptyLeaves_ > file_.size() / cdx::kPageSize) bad("leaves link in a loop");
    page_ = neighbour;
    leaf_ = std::move(node);
    at_ = 0;
    return true;
  }
  // The tree changed under the walk: find the place again from the root.
  if (++replaced_ > kMaxReplace) bad("leaves do not link up");
  if (last_) place(*last_, true);
  else if (sought_) place(*sought_, false);
  else page_ = 0;
  return page_ != 0;
}

}  // namespace xb
