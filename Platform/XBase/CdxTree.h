// In-place changes to the B-tree of one tag of a .cdx file: a key goes into or
// out of its leaf, a leaf or interior node that overflows splits in two, a leaf
// that a key left merges with its right neighbour when both fit one page, a node
// left empty leaves its parent and its neighbours' links, a new root grows when
// the root splits. Only the pages on the path from the root to the leaf (and the
// neighbours whose links change) are read and written, so the cost of a change
// grows with the tree's depth, not with the table.
//
// New pages come from the end of the file. Pages of emptied or merged nodes are left
// unreferenced (the tag's free list is not written); building the tag afresh
// (Table::createTag) compacts the file. The caller holds the index file's lock
// while the tree lives;
// new pages are written before the pages that point at them, and the tag
// header's root last.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/XBase/CdxFile.h"

namespace xb {

struct PageStore {
  PageSource read;
  std::function<void(uint64_t offset, std::string_view bytes)> write;
  std::function<uint64_t()> size;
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
  // Writes the tag header's root (when it moved) and `counter`.
  void commit(uint32_t counter);

 private:
  struct Step {
    uint32_t page = 0;
    Node node;
    size_t slot = 0;  // interior nodes: the child taken
  };
  std::vector<Step> descend(const KeyEntry& e) const;
  Node readNode(uint32_t page) const;
  void place(std::vector<Step>& path, size_t level);
  void split(std::vector<Step>& path, size_t level);
  void unlink(std::vector<Step>& path, size_t level);
  bool mergeRight(std::vector<Step>& path, size_t level);
  void writeNode(uint32_t page, const Node& n);
  void setLink(uint32_t page, size_t at, uint32_t value);
  bool fits(const Node& n) const;
  uint32_t allocate();

  PageStore store_;
  uint32_t headerOffset_;
  TagHeader header_;
  char trail_;
  uint32_t root_;
  uint64_t end_ = 0;  // next page to allocate
  // Nodes read or written by this tree: the caller holds the index lock for the
  // tree's life, so no one else changes them meanwhile.
  mutable std::unordered_map<uint32_t, Node> nodes_;
};

}  // namespace xb
