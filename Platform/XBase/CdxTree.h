// In-place changes to the B-tree of one tag of a .cdx file: a key goes into or
// out of its leaf, a leaf or interior node that overflows splits in two, a leaf
// that a key left merges with its right neighbour when both fit one page, a node
// left empty leaves its parent and its neighbours' links, a new root grows when
// the root splits. Only the pages on the path from the root to the leaf (and the
// neighbours whose links change) are read and written, so the cost of a change
// grows with the tree's depth, not with the table.
//
// Interior nodes that lost an entry merge with a neighbour under the same parent
// when both fit one page, and a root left with one child hands the root to it, so
// the tree stays as shallow as its keys need. When the tree gains a level its
// depth is held against a whole build's by reading its leaves one at a time (see
// keepShallow), so the memory of a write does not grow with the tag.
//
// Pages of emptied or merged nodes go on the tag's free list (the header's free
// pointer; each free page holds the next one's offset in its first 4 bytes and
// zeros after it), and new pages come from that list before the end of the file,
// so the file does not grow with churn. A list entry that is misaligned, outside
// the file or not such a free page (a loop reaches a page in use) is damage.
// The caller holds the index file's lock while the tree lives, so the nodes it
// has read stay as read and the file's size is taken once. Pages are read by the
// file's 4 KB blocks, each block once for all the trees of a write (see
// BlockSnapshot): nodes written together lie together. Changed nodes are kept
// in memory and written by commit, each whole page once however often it changed,
// neighbouring pages in one write: new pages before the pages that point at them,
// freed pages after the pages that pointed at them, and the tag header's root and
// free pointer last.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/XBase/CdxFile.h"

namespace xb {

// The file's 4 KB blocks as the trees of one write read them, by start. Read
// under the write's lock before any of its bytes is written, they hold the file as
// the write began: the trees share them (tags' nodes lie in the same blocks), and
// the bytes a commit overwrites are taken from them rather than read again.
using BlockSnapshot = std::unordered_map<uint64_t, std::string>;
constexpr size_t kSnapshotBlock = 4096;

// The fields of a tag header that a write of its tree changes: the first 12
// bytes of the header, in this order.
struct TreeMark {
  uint32_t root = 0, freeList = 0, counter = 0;
  explicit TreeMark(const TagHeader& h) : root(h.root), freeList(h.freeList), counter(h.counter) {}
  bool operator==(const TreeMark&) const = default;
};

struct PageStore {
  PageSource read;
  // `old`, when given: the bytes at offset as the write began.
  std::function<void(uint64_t offset, std::string_view bytes, std::optional<std::string_view> old)> write;
  std::function<uint64_t()> size;
  // A new page past the file's end, never given twice: the trees of all the tags
  // a write changes take pages before any of them writes.
  std::function<uint32_t()> claim;
  std::shared_ptr<BlockSnapshot> blocks = std::make_shared<BlockSnapshot>();
};

class CdxTree {
 public:
  // The tag whose 1024-byte header lies at `headerOffset`; `trail` as readTagKeys takes it.
  CdxTree(PageStore store, uint32_t headerOffset, const TagHeader& header, char trail);

  // The first entry not less than `e` (key, then record number), if any.
  std::optional<KeyEntry> lowerBound(const KeyEntry& e) const;
  bool contains(const KeyEntry& e) const;
  void insert(const KeyEntry& e);
  // Removes the entry; false when the tree does not hold it.
  bool erase(const KeyEntry& e);
  // Writes the changed nodes, the freed pages, then the tag header's root (when it
  // moved), free pointer and `counter`.
  void commit(uint32_t counter);
  // The tag header's fields as the last commit left them.
  TreeMark mark() const { return TreeMark(header_); }

 private:
  struct Step {
    uint32_t page = 0;
    Node node;
    size_t slot = 0;  // interior nodes: the child taken
  };
  std::vector<Step> descend(const KeyEntry& e) const;
  // The leaf where `e` belongs, reached without copying the nodes on the way.
  uint32_t leafFor(const KeyEntry& e) const;
  const Node& readNode(uint32_t page) const;
  std::string readBlock(uint64_t start) const;
  // The block around `page` from the snapshot, read into it when it is not there.
  const std::string& keptBlock(uint32_t page) const;
  // The n bytes at offset as the write began, when the snapshot holds them all.
  std::optional<std::string> original(uint64_t offset, size_t n) const;
  Node parsePage(uint32_t page, std::string_view block, uint64_t start) const;
  // The node as readNode gives it, without keeping it: `block` holds the last 4 KB
  // block read this way.
  Node peekNode(uint32_t page, std::pair<uint64_t, std::string>& block) const;
  uint64_t fileSize() const;
  void checkPage(uint32_t page, const char* what) const;
  // `grewAt`: where the node gained an entry, when it did.
  void place(std::vector<Step>& path, size_t level, size_t grewAt = kNoPosition);
  void split(std::vector<Step>& path, size_t level, size_t grewAt);
  void keepShallow();
  bool shallowEnough() const;
  size_t splitPoint(const Node& n, size_t grewAt) const;
  bool shift(std::vector<Step>& path, size_t level);
  void unlink(std::vector<Step>& path, size_t level);
  void shrunk(std::vector<Step>& path, size_t level);
  bool mergeRight(std::vector<Step>& path, size_t level);
  bool mergeLeft(std::vector<Step>& path, size_t level);
  void join(std::vector<Step>& path, size_t level, uint32_t leftPage, Node& left, uint32_t rightPage,
            const Node& right, size_t leftSlot);
  void writeNode(uint32_t page, const Node& n);
  std::string pageBytes(const Node& n) const;
  // Writes the pages, each run of neighbouring pages in one write.
  void writeRuns(const std::map<uint32_t, std::string>& pages);
  void setLink(uint32_t page, size_t at, uint32_t value);
  bool fits(const Node& n) const;
  uint32_t allocate();
  void release(uint32_t page);

  static constexpr size_t kNoPosition = static_cast<size_t>(-1);
  PageStore store_;
  uint32_t headerOffset_;
  TagHeader header_;
  char trail_;
  uint32_t root_;
  mutable uint64_t size_ = 0;  // the file's size, read once; 0: not yet read
  uint64_t end_ = 0;  // past the last page this tree claimed
  bool grew_ = false;  // the root split during this tree's changes
  size_t reached_ = kNoPosition;  // the highest level an erase took an entry from
  std::vector<uint32_t> freed_;  // pages released by this tree, listed at commit
  // Nodes read or written by this tree: the caller holds the index lock for the
  // tree's life, so no one else changes them meanwhile.
  mutable std::unordered_map<uint32_t, Node> nodes_;
  // The file's bytes as the trees of this write read them, by 4 KB block.
  BlockSnapshot& blocks_;
  const TreeMark read_;  // the tag header as the write began
  mutable std::set<uint32_t> dirty_;  // nodes changed since read, written at commit
  std::set<uint32_t> fresh_;  // pages this tree allocated
  // Neighbour links changed on pages not read: offset of the link, new value.
  std::map<uint64_t, uint32_t> links_;
};

}  // namespace xb
