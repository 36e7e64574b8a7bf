// A position in one tag of a .cdx file, moved along the tag's leaves: the first
// key (or the one sought) is reached by reading one path from the root down, and
// each step after it reads at most the next leaf, so that a walk holds one leaf's
// keys, never the whole tag, and starting it costs the tree's depth, not the
// tag's size.
//
// Leaves are read in blocks of neighbouring pages (leaves built together lie
// together), each block under the index file's shared lock. Another writer may
// change the tree while a walk is under way: a neighbour that no longer links
// back to the leaf it was reached from, is no leaf, or holds keys that do not
// follow the last one given makes the cursor find its place again from the root,
// after the last key it gave. So a walk gives every key at most once and in
// order, and a key that others add or take out meanwhile may or may not be seen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/XBase/CdxFormat.h"
#include "Platform/XBase/FileIo.h"
#include "Platform/XBase/FreshMemory.h"
#include "Platform/XBase/Locks.h"

namespace xb {

class TagCursor {
 public:
  // The tag whose header lies at `headerOffset` in `file`; `trail` as readTagKeys
  // takes it; `descending` walks from the highest key down.
  TagCursor(const File& file, uint32_t headerOffset, size_t keyLength, char trail, bool descending,
            const RetryPolicy& lockRetry);

  // To the first entry in walk order; nullopt when the tag holds none.
  std::optional<KeyEntry> first();
  // To the first entry at or after `e` in walk order (key, then record number);
  // nullopt when there is none.
  std::optional<KeyEntry> seek(const KeyEntry& e);
  // The entry after the last one given (held by the cursor until its next move);
  // null at the end.
  const KeyEntry* next();
  // The entries after the last one given, up to `most`, appended to `records` and
  // `keys` (keyLength bytes each) as next() would give them one by one; how many
  // (fewer than `most` only at the end).
  size_t nextInto(size_t most, FreshVector<uint32_t>& records, FreshString& keys);

  // Drops the leaves held in memory and finds the place after `e` (none: after the
  // last entry given) again from the root, so that the next step reads the tree
  // as it is now (after a write of this open, or a lock).
  void resumeAfter(const std::optional<KeyEntry>& e);
  // Drops the leaves held in memory: the next leaf is read afresh.
  void forget();
  size_t keyLength() const { return keyLength_; }
  // The tag header's root, free pointer and counter as the file holds them now
  // (every writer moves them when it changes the tag).
  std::string headerMark() const { return file_.readAt(headerOffset_, 12); }
  // Entries of the leaf held, which a step may still give without reading.
  size_t heldEntries() const { return leaf_.recNos.size(); }

  // Pieces of the index file read so far (a tag header's root, a page or a block
  // of leaves each).
  uint64_t reads() const { return reads_; }

 private:
  // The page at `page` parsed, from the block held or a fresh read.
  Node readNode(uint32_t page, bool leafBlock);
  // Descends to the leaf for `e` and positions before the first entry at or after
  // it in walk order (strictly after when `after`).
  void place(const KeyEntry& e, bool after);
  void descend(const std::function<uint32_t(const Node&)>& child);
  // Moves on past the leaf's end to the neighbour in walk order (or, when the tree
  // changed, to the place after the last entry given); false at the end.
  bool nextLeaf();
  const KeyEntry* give();
  KeyEntry entryAt(size_t i) const;  // of the leaf held
  static std::optional<KeyEntry> copied(const KeyEntry* e) { return e ? std::optional<KeyEntry>(*e) : std::nullopt; }
  // The entry given last, kept apart from the leaf it lies in.
  const std::optional<KeyEntry>& lastGiven();
  uint32_t root();

  const File& file_;
  uint32_t headerOffset_;
  size_t keyLength_;
  char trail_;
  bool descending_;
  RetryPolicy lockRetry_;

  uint32_t page_ = 0;  // of the leaf held; 0: none (before the start or after the end)
  Node leaf_;  // decoded flat
  KeyEntry given_;  // the entry next() gave last
  size_t at_ = 0;  // next entry of leaf_ to give, counted in walk order
  std::optional<KeyEntry> last_;    // the entry given last, unless it is leaf_'s entry lastAt_
  bool lastInLeaf_ = false;
  size_t lastAt_ = 0;
  std::optional<KeyEntry> sought_;  // the entry sought, while none was given since
  int replaced_ = 0;                // times this step found its place again
  uint64_t emptyLeaves_ = 0;        // empty leaves stepped through since the last entry
  std::string block_;  // the leaves read in one go, from blockStart_
  uint64_t blockStart_ = 0;
  uint64_t reads_ = 0;
};

}  // namespace xb
