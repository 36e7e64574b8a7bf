#include "Platform/XBase/CdxTree.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/CdxFile.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

[[noreturn]] void bad(const std::string& what) { fail(err::BadIndex, "Damaged index: " + what); }

constexpr size_t kLeftAt = 4, kRightAt = 8;

}  // namespace

CdxTree::CdxTree(PageStore store, uint32_t headerOffset, const TagHeader& header, char trail)
    : store_(std::move(store)),
      headerOffset_(headerOffset),
      header_(header),
      trail_(trail),
      root_(header.root),
      blocks_(*store_.blocks),
      read_(header) {}

uint64_t CdxTree::fileSize() const {
  if (size_ == 0) size_ = store_.size();
  return size_;
}

void CdxTree::checkPage(uint32_t page, const char* what) const {
  // Pages allocated past the file's end exist once the tree has them.
  if (page % cdx::kPageSize != 0 || page < cdx::kPageSize ||
      uint64_t{page} + cdx::kPageSize > std::max(fileSize(), end_))
    bad(what);
}

const Node& CdxTree::readNode(uint32_t page) const {
  if (const auto it = nodes_.find(page); it != nodes_.end()) return it->second;
  checkPage(page, "node offset");
  // The file's 4 KB block around the page is read whole and kept for this tree:
  // nodes written together (a level of a freshly built tree, a node's neighbours)
  // lie together, so later steps often find their page already read.
  return nodes_.emplace(page, parsePage(page, keptBlock(page), page / kSnapshotBlock * kSnapshotBlock)).first->second;
}

const std::string& CdxTree::keptBlock(uint32_t page) const {
  const uint64_t start = page / kSnapshotBlock * kSnapshotBlock;
  auto block = blocks_.find(start);
  if (block == blocks_.end()) block = blocks_.emplace(start, readBlock(start)).first;
  return block->second;
}

std::optional<std::string> CdxTree::original(uint64_t offset, size_t n) const {
  std::string out;
  out.reserve(n);
  for (uint64_t at = offset; at < offset + n;) {
    const uint64_t start = at / kSnapshotBlock * kSnapshotBlock;
    const auto block = blocks_.find(start);
    const size_t take = static_cast<size_t>(std::min<uint64_t>(offset + n, start + kSnapshotBlock) - at);
    if (block == blocks_.end() || block->second.size() < at - start + take) return std::nullopt;
    out.append(block->second, static_cast<size_t>(at - start), take);
    at += take;
  }
  return out;
}

std::string CdxTree::readBlock(uint64_t start) const {
  const uint64_t size = fileSize();
  return store_.read(start, start < size ? std::min(kSnapshotBlock, size - start) : 0);
}

Node CdxTree::parsePage(uint32_t page, std::string_view block, uint64_t start) const {
  const size_t at = page - start;  // a page the block does not reach parses as cut short: damage
  Node n = parseNode(at < block.size() ? block.substr(at, cdx::kPageSize) : std::string_view(), header_.keyLength, trail_);
  // Links this tree changed before it read the page.
  if (const auto l = links_.find(uint64_t{page} + kLeftAt); l != links_.end()) n.left = l->second;
  if (const auto l = links_.find(uint64_t{page} + kRightAt); l != links_.end()) n.right = l->second;
  return n;
}

Node CdxTree::peekNode(uint32_t page, std::pair<uint64_t, std::string>& block) const {
  if (const auto it = nodes_.find(page); it != nodes_.end()) return it->second;
  checkPage(page, "node offset");
  const uint64_t start = page / kSnapshotBlock * kSnapshotBlock;
  if (const auto kept = blocks_.find(start); kept != blocks_.end()) return parsePage(page, kept->second, start);
  if (block.second.empty() || block.first != start) block = {start, readBlock(start)};
  return parsePage(page, block.second, start);
}

namespace {

// The child of an interior node whose subtree holds `e`: the first whose highest
// key is not less than e, else the last.
size_t childSlot(const Node& n, const KeyEntry& e) {
  if (n.keys.empty()) bad("empty interior node");
  const auto at = std::lower_bound(n.keys.begin(), n.keys.end(), e, keyLess);
  return std::min(static_cast<size_t>(at - n.keys.begin()), n.keys.size() - 1);
}

// A walk down that meets a page twice or goes deeper than any real tree is damage.
void checkStep(std::vector<uint32_t>& seen, uint32_t page) {
  if (seen.size() > cdx::kMaxDepth || std::find(seen.begin(), seen.end(), page) != seen.end()) bad("tree loops or is too deep");
  seen.push_back(page);
}

}  // namespace

std::vector<CdxTree::Step> CdxTree::descend(const KeyEntry& e) const {
  std::vector<Step> path;
  std::vector<uint32_t> seen;
  for (uint32_t page = root_;;) {
    checkStep(seen, page);
    const Node& node = readNode(page);
    const size_t slot = node.isLeaf() ? 0 : childSlot(node, e);
    path.push_back(Step{page, node, slot});
    if (node.isLeaf()) return path;
    page = node.children[slot];
  }
}

uint32_t CdxTree::leafFor(const KeyEntry& e) const {
  std::vector<uint32_t> seen;
  for (uint32_t page = root_;;) {
    checkStep(seen, page);
    const Node& node = readNode(page);
    if (node.isLeaf()) return page;
    page = node.children[childSlot(node, e)];
  }
}

std::optional<KeyEntry> CdxTree::lowerBound(const KeyEntry& e) const {
  const Node* leaf = &readNode(leafFor(e));
  std::set<uint32_t> seen;
  for (;;) {
    const auto at = std::lower_bound(leaf->keys.begin(), leaf->keys.end(), e, keyLess);
    if (at != leaf->keys.end()) return *at;
    // Past this leaf's keys: the first of the next leaf that holds any.
    if (leaf->right == cdx::kNone || !seen.insert(leaf->right).second) return std::nullopt;
    leaf = &readNode(leaf->right);
    if (!leaf->isLeaf()) bad("leaf neighbour is no leaf");
  }
}

bool CdxTree::contains(const KeyEntry& e) const {
  const auto found = lowerBound(e);
  return found && *found == e;
}

void CdxTree::insert(const KeyEntry& e) {
  std::vector<Step> path = descend(e);
  std::vector<KeyEntry>& keys = path.back().node.keys;
  const auto at = keys.insert(std::lower_bound(keys.begin(), keys.end(), e, keyLess), e);
  place(path, path.size() - 1, static_cast<size_t>(at - keys.begin()));
  if (grew_) {
    grew_ = false;
    keepShallow();
  }
}

// Whether the tree is at most one level deeper than a tree built whole over its
// keys, decided without holding them: the leaves are read from the first along
// their links, one at a time and not kept, their keys packed into the leaves a
// whole build would fill, until those are enough for a whole build one level less
// deep than the tree. After a level grew out of full nodes that is a small share
// of the leaves. The entries are packed at the width the highest record number
// read so far needs, never wider than a whole build's, so the count of filled
// leaves is never more than a whole build's. False also when the leaves end
// before that (the tree may be too deep: the caller then looks at every key).
bool CdxTree::shallowEnough() const {
  size_t depth = 1;
  uint32_t page = root_;
  std::pair<uint64_t, std::string> block;
  for (Node n = peekNode(page, block); !n.isLeaf(); n = peekNode(page, block)) {
    if (n.children.empty()) bad("empty interior node");
    if (++depth > cdx::kMaxDepth) bad("tree loops or is too deep");
    page = n.children.front();
  }
  if (depth <= 2) return true;
  // The leaves a whole build needs to be depth - 1 levels deep.
  const size_t maxPages = std::max(fileSize(), end_) / cdx::kPageSize;
  size_t needed = 2;
  while (wholeDepthOver(needed, header_.keyLength) < depth - 1) {
    if (needed > maxPages) return false;
    needed *= 2;
  }
  for (size_t step = needed / 2; step > 0; step /= 2)
    if (needed - step >= 1 && wholeDepthOver(needed - step, header_.keyLength) >= depth - 1) needed -= step;
  std::vector<KeyEntry> pending;  // keys not yet packed into a filled whole leaf
  uint32_t maxRec = 0;
  size_t filled = 0;
  for (size_t leaves = 0; page != cdx::kNone; ++leaves) {
    if (leaves > maxPages) bad("leaves loop");
    Node n = peekNode(page, block);
    if (!n.isLeaf()) bad("leaf neighbour is no leaf");
    for (KeyEntry& k : n.keys) {
      maxRec = std::max(maxRec, k.recNo);
      pending.push_back(std::move(k));
    }
    const int entryBytes = leafEntryBytes(maxRec, header_.keyLength);
    for (;;) {
      const size_t fit = leafCapacity(pending, 0, header_.keyLength, trail_, entryBytes);
      if (fit == 0 && !pending.empty()) bad("key does not fit a leaf");
      if (fit == pending.size()) break;
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(fit));
      // The leaf filled and the one the rest begins.
      if (++filled + 1 >= needed) return true;
    }
    page = n.right;
  }
  return false;
}

// Splits and moves to neighbours keep trees near the depth their keys need, but
// no in-place rule can promise it for every order of changes when a node holds
// only two or three entries (the widest keys). So whenever the tree gains a level
// (or an erase reaches high up), its depth is compared with the depth of a tree
// built whole over the same keys, and a tree more than one level deeper is built
// again whole, in place: its pages are freed and the new nodes take pages from
// the free list.
void CdxTree::keepShallow() {
  if (shallowEnough()) return;
  std::vector<KeyEntry> keys;
  std::vector<uint32_t> pages, level{root_};
  std::set<uint32_t> seen;
  size_t depth = 0;
  while (!level.empty()) {
    if (++depth > cdx::kMaxDepth) bad("tree loops or is too deep");
    std::vector<uint32_t> below;
    for (const uint32_t page : level) {
      if (!seen.insert(page).second) bad("tree loops or is too deep");
      const Node& n = readNode(page);
      pages.push_back(page);
      if (n.isLeaf()) keys.insert(keys.end(), n.keys.begin(), n.keys.end());
      else below.insert(below.end(), n.children.begin(), n.children.end());
    }
    level = std::move(below);
  }
  uint32_t maxRec = 0;
  for (const KeyEntry& k : keys) maxRec = std::max(maxRec, k.recNo);
  const int entryBytes = leafEntryBytes(maxRec, header_.keyLength);
  // Leaves as full as they can be, then interior levels until one node remains.
  std::vector<Node> nodes;
  for (size_t from = 0; from < keys.size() || nodes.empty();) {
    const size_t count = leafCapacity(keys, from, header_.keyLength, trail_, entryBytes);
    if (count == 0 && !keys.empty()) bad("key does not fit a leaf");
    Node leaf;
    leaf.attributes = cdx::kAttrLeaf;
    leaf.keys.assign(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.begin() + static_cast<std::ptrdiff_t>(from + count));
    nodes.push_back(std::move(leaf));
    from += count;
  }
  const size_t whole = wholeDepthOver(nodes.size(), header_.keyLength);
  if (depth <= whole + 1) return;
  for (const uint32_t page : pages) release(page);
  // Interior nodes get room to spare where the depth allows one more level than a
  // whole build: the leaves' parents are half full, so that the next leaf splits
  // stop there instead of reaching the root; the levels above are full.
  const size_t fanout = cdx::kInteriorSpace / (header_.keyLength + 8);
  const double leaves = static_cast<double>(nodes.size());
  const auto levelsAt = [leaves](double f) {
    size_t k = 0;
    for (double n = leaves; n > 1; n = std::min(n - 1, std::ceil(n / f - 1e-9))) ++k;
    return k;
  };
  const size_t fullLevels = levelsAt(static_cast<double>(fanout));
  const size_t levels = std::max(fullLevels,
                                 std::min(whole, levelsAt(std::max(1.5, 0.75 * static_cast<double>(fanout)))));
  for (size_t level = 1;; ++level) {
    std::vector<uint32_t> at(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) at[i] = allocate();
    for (size_t i = 0; i < nodes.size(); ++i) {
      nodes[i].left = i == 0 ? cdx::kNone : at[i - 1];
      nodes[i].right = i + 1 == nodes.size() ? cdx::kNone : at[i + 1];
      if (nodes.size() == 1) nodes[i].attributes |= cdx::kAttrRoot;
      writeNode(at[i], nodes[i]);
    }
    if (nodes.size() == 1) {
      root_ = at.front();
      return;
    }
    const size_t full = (nodes.size() + fanout - 1) / fanout;
    const size_t count = level == 1 && levels > fullLevels ? std::max(full, std::min(nodes.size(), static_cast<size_t>(std::ceil(leaves / (0.5 * static_cast<double>(fanout)) - 1e-9)))) : full;
    std::vector<Node> up(count);
    for (size_t n = 0, i = 0; n < count; ++n)
      for (const size_t end = (n + 1) * nodes.size() / count; i < end; ++i) {
        if (nodes[i].keys.empty()) bad("empty node");
        up[n].keys.push_back(nodes[i].keys.back());
        up[n].children.push_back(at[i]);
      }
    nodes = std::move(up);
  }
}

bool CdxTree::erase(const KeyEntry& e) {
  std::vector<Step> path = descend(e);
  std::vector<KeyEntry>& keys = path.back().node.keys;
  const auto at = std::lower_bound(keys.begin(), keys.end(), e, keyLess);
  if (at == keys.end() || !(*at == e)) return false;
  keys.erase(at);
  reached_ = kNoPosition;
  shrunk(path, path.size() - 1);
  // Keys leaving make the depth a whole build needs smaller; a change that took an
  // entry from a node three levels above the leaves (once in many erases) has the
  // depth checked.
  if (reached_ != kNoPosition && reached_ + 3 <= path.size() - 1) keepShallow();
  return true;
}

namespace {

Node joined(const Node& left, const Node& right) {
  Node n = left;
  n.keys.insert(n.keys.end(), right.keys.begin(), right.keys.end());
  n.children.insert(n.children.end(), right.children.begin(), right.children.end());
  n.right = right.right;
  return n;
}

}  // namespace

// After path[level] lost an entry: it merges with a neighbour under the same
// parent when both fit one page, else it is written as it is.
void CdxTree::shrunk(std::vector<Step>& path, size_t level) {
  if (!mergeRight(path, level) && !mergeLeft(path, level)) place(path, level);
}

bool CdxTree::mergeRight(std::vector<Step>& path, size_t level) {
  if (level == 0) return false;
  const Node& n = path[level].node;
  const Step& parent = path[level - 1];
  if (n.keys.empty() || parent.slot + 1 >= parent.node.keys.size()) return false;
  const uint32_t rightPage = parent.node.children[parent.slot + 1];
  if (n.right != rightPage) return false;
  const Node right = readNode(rightPage);
  if (right.isLeaf() != n.isLeaf() || !fits(joined(n, right))) return false;
  Node left = n;
  join(path, level, path[level].page, left, rightPage, right, parent.slot);
  return true;
}

bool CdxTree::mergeLeft(std::vector<Step>& path, size_t level) {
  if (level == 0) return false;
  const Node& n = path[level].node;
  const Step& parent = path[level - 1];
  if (n.keys.empty() || parent.slot == 0) return false;
  const uint32_t leftPage = parent.node.children[parent.slot - 1];
  if (n.left != leftPage) return false;
  Node left = readNode(leftPage);
  if (left.isLeaf() != n.isLeaf() || !fits(joined(left, n))) return false;
  const Node right = n;
  join(path, level, leftPage, left, path[level].page, right, parent.slot - 1);
  return true;
}

// The right node's entries move into the left one (parent entries leftSlot and
// leftSlot + 1); the right node leaves the tree and its page is released.
void CdxTree::join(std::vector<Step>& path, size_t level, uint32_t leftPage, Node& left, uint32_t rightPage,
                   const Node& right, size_t leftSlot) {
  left = joined(left, right);
  writeNode(leftPage, left);
  setLink(left.right, kLeftAt, leftPage);
  release(rightPage);
  reached_ = std::min(reached_, level - 1);
  Step& parent = path[level - 1];
  const auto at = static_cast<std::ptrdiff_t>(leftSlot);
  parent.node.keys[leftSlot] = left.keys.back();
  parent.node.keys.erase(parent.node.keys.begin() + at + 1);
  parent.node.children.erase(parent.node.children.begin() + at + 1);
  parent.slot = leftSlot;
  path[level] = Step{leftPage, left, 0};
  shrunk(path, level - 1);
}

bool CdxTree::fits(const Node& n) const {
  if (!n.isLeaf()) return n.keys.size() * (header_.keyLength + 8) <= cdx::kInteriorSpace;
  uint32_t maxRec = 0;
  for (const KeyEntry& k : n.keys) maxRec = std::max(maxRec, k.recNo);
  const int entryBytes = leafEntryBytes(maxRec, header_.keyLength);
  return leafCapacity(n.keys, 0, header_.keyLength, trail_, entryBytes) == n.keys.size();
}

void CdxTree::writeNode(uint32_t page, const Node& n) {
  nodes_[page] = n;
  dirty_.insert(page);
}

std::string CdxTree::pageBytes(const Node& n) const {
  if (!n.isLeaf()) return buildInterior(n, header_.keyLength);
  uint32_t maxRec = 0;
  for (const KeyEntry& k : n.keys) maxRec = std::max(maxRec, k.recNo);
  const int entryBytes = leafEntryBytes(maxRec, header_.keyLength);
  return buildLeaf(n.keys, 0, n.keys.size(), n, header_.keyLength, trail_, entryBytes);
}

void CdxTree::setLink(uint32_t page, size_t at, uint32_t value) {
  if (page == cdx::kNone) return;
  checkPage(page, "neighbour offset");
  links_[uint64_t{page} + at] = value;
  if (const auto it = nodes_.find(page); it != nodes_.end()) (at == kLeftAt ? it->second.left : it->second.right) = value;
}

uint32_t CdxTree::allocate() {
  uint32_t page = 0;
  if (!freed_.empty()) {
    page = freed_.back();
    freed_.pop_back();
  } else if (const uint32_t head = header_.freeList; head != cdx::kNone && head != 0) {
    if (head % cdx::kPageSize != 0 || head < 2 * cdx::kPageSize || uint64_t{head} + cdx::kPageSize > fileSize())
      bad("free list offset");
    const std::string& block = keptBlock(head);
    const size_t at = head % kSnapshotBlock;
    const std::string_view b = at < block.size() ? std::string_view(block).substr(at, cdx::kPageSize) : std::string_view();
    if (b.size() != cdx::kPageSize || b.find_first_not_of('\0', 4) != std::string_view::npos)
      bad("free list reaches a page in use");
    header_.freeList = le32(b.data());
    nodes_.erase(head);
    page = head;
  } else {
    page = store_.claim();
    end_ = std::max(end_, uint64_t{page} + cdx::kPageSize);
  }
  fresh_.insert(page);
  return page;
}

void CdxTree::release(uint32_t page) {
  nodes_.erase(page);
  dirty_.erase(page);
  fresh_.erase(page);
  links_.erase(uint64_t{page} + kLeftAt);
  links_.erase(uint64_t{page} + kRightAt);
  freed_.push_back(page);
}

// Writes the changed node at path[level] and carries the change up: a new highest
// key to the parent's entry, a split or an emptied node to the parent's entries.
void CdxTree::place(std::vector<Step>& path, size_t level, size_t grewAt) {
  Node& n = path[level].node;
  if (!fits(n)) {
    if (shift(path, level)) return;
    return split(path, level, grewAt);
  }
  if (n.keys.empty() && level > 0) return unlink(path, level);
  if (level == 0 && !n.isLeaf() && n.keys.size() == 1) {
    // A root with one child: the child becomes the root.
    const uint32_t child = n.children.front();
    Node c = readNode(child);
    c.attributes = static_cast<uint16_t>(c.attributes | cdx::kAttrRoot);
    writeNode(child, c);
    release(path[0].page);
    root_ = child;
    return;
  }
  if (n.keys.empty() && !n.isLeaf()) {
    n = Node{};  // an interior root without children: an empty root leaf
    n.attributes = cdx::kAttrLeaf | cdx::kAttrRoot;
  }
  writeNode(path[level].page, n);
  if (level == 0) return;
  Step& parent = path[level - 1];
  KeyEntry& entry = parent.node.keys[parent.slot];
  if (entry == n.keys.back()) return;
  entry = n.keys.back();
  place(path, level - 1);
}

// Where a node that overflowed divides: entries [0, at) stay, the rest move to a
// new right neighbour. An entry that arrived at the node's end (keys in ascending
// order) leaves the node as full as it can be and starts the new one; one that
// arrived at its front (descending order) does the same the other way round; any
// other divides the node in the middle. Each part fits a page.
size_t CdxTree::splitPoint(const Node& n, size_t grewAt) const {
  const size_t size = n.keys.size();
  auto part = [&n](size_t from, size_t to) {
    Node p;
    p.attributes = n.attributes;
    p.keys.assign(n.keys.begin() + static_cast<std::ptrdiff_t>(from), n.keys.begin() + static_cast<std::ptrdiff_t>(to));
    if (!n.isLeaf()) p.children.assign(n.children.begin() + static_cast<std::ptrdiff_t>(from), n.children.begin() + static_cast<std::ptrdiff_t>(to));
    return p;
  };
  auto good = [&](size_t at) { return at > 0 && at < size && fits(part(0, at)) && fits(part(at, size)); };
  if (grewAt + 1 == size) {
    for (size_t at = size - 1; at > 0; --at)
      if (good(at)) return at;
  } else if (grewAt == 0) {
    for (size_t at = 1; at < size; ++at)
      if (good(at)) return at;
  }
  // From the middle outwards.
  for (size_t d = 0; d <= size / 2; ++d) {
    if (good(size / 2 + d)) return size / 2 + d;
    if (d > 0 && d <= size / 2 && good(size / 2 - d)) return size / 2 - d;
  }
  bad("key does not fit a node");
}

// Before a node that overflowed splits, entries move to a neighbour under the same
// parent that has room: the node's first ones to the left neighbour, or its last
// ones to the right neighbour, as few as make it fit.
bool CdxTree::shift(std::vector<Step>& path, size_t level) {
  if (level == 0) return false;
  Node& n = path[level].node;
  Step& parent = path[level - 1];
  const size_t size = n.keys.size();
  // Moves `count` entries (with their children) from the front or the back of `from`
  // to the back or the front of `to`.
  auto move = [](Node& from, Node& to, size_t count, bool fromFront) {
    auto take = [&](auto& src, auto& dst) {
      const auto c = static_cast<std::ptrdiff_t>(count);
      const auto first = fromFront ? src.begin() : src.end() - c;
      dst.insert(fromFront ? dst.end() : dst.begin(), first, first + c);
      src.erase(first, first + c);
    };
    take(from.keys, to.keys);
    if (!from.isLeaf()) take(from.children, to.children);
  };
  for (const bool toLeft : {true, false}) {
    if (toLeft ? parent.slot == 0 : parent.slot + 1 >= parent.node.keys.size()) continue;
    const size_t otherSlot = toLeft ? parent.slot - 1 : parent.slot + 1;
    const uint32_t otherPage = parent.node.children[otherSlot];
    if ((toLeft ? n.left : n.right) != otherPage) continue;
    const Node& other = readNode(otherPage);
    if (other.isLeaf() != n.isLeaf()) continue;
    for (size_t count = 1; count < size; ++count) {
      Node rest = n, moved = other;
      move(rest, moved, count, toLeft);
      if (!fits(moved)) break;
      if (!fits(rest)) continue;
      n = std::move(rest);
      writeNode(otherPage, moved);
      writeNode(path[level].page, n);
      parent.node.keys[otherSlot] = moved.keys.back();
      parent.node.keys[parent.slot] = n.keys.back();
      place(path, level - 1);
      return true;
    }
  }
  return false;
}

void CdxTree::split(std::vector<Step>& path, size_t level, size_t grewAt) {
  Node& left = path[level].node;
  const uint32_t leftPage = path[level].page;
  const size_t half = splitPoint(left, grewAt);
  const uint32_t rightPage = allocate();
  Node right;
  right.attributes = static_cast<uint16_t>(left.attributes & ~cdx::kAttrRoot);
  right.keys.assign(left.keys.begin() + static_cast<std::ptrdiff_t>(half), left.keys.end());
  left.keys.resize(half);
  if (!left.isLeaf()) {
    right.children.assign(left.children.begin() + static_cast<std::ptrdiff_t>(half), left.children.end());
    left.children.resize(half);
  }
  const bool wasRoot = level == 0;
  left.attributes = static_cast<uint16_t>(left.attributes & ~cdx::kAttrRoot);
  right.left = leftPage;
  right.right = left.right;
  left.right = rightPage;
  if (!fits(left) || !fits(right)) bad("key does not fit a node");
  writeNode(rightPage, right);
  setLink(right.right, kLeftAt, rightPage);
  writeNode(leftPage, left);

  if (wasRoot) {
    grew_ = true;
    Node root;
    root.attributes = cdx::kAttrRoot;
    root.keys = {left.keys.back(), right.keys.back()};
    root.children = {leftPage, rightPage};
    const uint32_t rootPage = allocate();
    writeNode(rootPage, root);
    root_ = rootPage;
    path.insert(path.begin(), Step{rootPage, root, 0});
    return;
  }
  Step& parent = path[level - 1];
  const auto at = static_cast<std::ptrdiff_t>(parent.slot);
  parent.node.keys[parent.slot] = left.keys.back();
  parent.node.keys.insert(parent.node.keys.begin() + at + 1, right.keys.back());
  parent.node.children.insert(parent.node.children.begin() + at + 1, rightPage);
  // The parent grew at its end (or front) when this node, its last (or first)
  // child, grew at its end (or front).
  const size_t last = parent.node.keys.size() - 1;
  const bool atEnd = grewAt + 1 == left.keys.size() + right.keys.size() && parent.slot + 1 == last;
  const bool atFront = grewAt == 0 && parent.slot == 0;
  place(path, level - 1, atEnd ? last : atFront ? 0 : parent.slot + 1);
}

// A node left without keys leaves its parent and its neighbours' links.
void CdxTree::unlink(std::vector<Step>& path, size_t level) {
  const Node& n = path[level].node;
  setLink(n.left, kRightAt, n.right);
  setLink(n.right, kLeftAt, n.left);
  reached_ = std::min(reached_, level - 1);
  Step& parent = path[level - 1];
  const auto at = static_cast<std::ptrdiff_t>(parent.slot);
  parent.node.keys.erase(parent.node.keys.begin() + at);
  parent.node.children.erase(parent.node.children.begin() + at);
  parent.slot = parent.node.keys.empty() ? 0 : std::min(parent.slot, parent.node.keys.size() - 1);
  release(path[level].page);
  shrunk(path, level - 1);
}

void CdxTree::writeRuns(const std::map<uint32_t, std::string>& pages) {
  std::string run;
  uint32_t start = 0;
  for (const auto& [page, bytes] : pages) {
    if (!run.empty() && uint64_t{start} + run.size() != page) {
      store_.write(start, run, original(start, run.size()));
      run.clear();
    }
    if (run.empty()) start = page;
    run += bytes;
  }
  if (!run.empty()) store_.write(start, run, original(start, run.size()));
}

void CdxTree::commit(uint32_t counter) {
  std::map<uint32_t, std::string> fresh, changed, freed;
  for (const uint32_t page : dirty_) (fresh_.count(page) ? fresh : changed)[page] = pageBytes(nodes_.at(page));
  writeRuns(fresh);
  writeRuns(changed);
  for (const auto& [at, value] : links_) {
    if (dirty_.count(static_cast<uint32_t>(at - at % cdx::kPageSize))) continue;  // written whole above
    std::string b(4, '\0');
    putLe32(b.data(), value);
    store_.write(at, b, original(at, b.size()));
  }
  for (const uint32_t page : freed_) {
    std::string free(cdx::kPageSize, '\0');
    putLe32(free.data(), header_.freeList);
    header_.freeList = page;
    freed[page] = std::move(free);
  }
  writeRuns(freed);
  dirty_.clear();
  fresh_.clear();
  links_.clear();
  freed_.clear();
  std::string b(12, '\0'), was(12, '\0');
  putLe32(b.data(), root_);
  putLe32(b.data() + 4, header_.freeList);
  putLe32(b.data() + 8, counter);
  putLe32(was.data(), read_.root);
  putLe32(was.data() + 4, read_.freeList);
  putLe32(was.data() + 8, read_.counter);
  store_.write(headerOffset_, b, was);
  header_.root = root_;
  header_.counter = counter;
  size_ = std::max(size_, end_);
}

}  // namespace xb
