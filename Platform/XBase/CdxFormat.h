// Layout of a .cdx compound index. The file is made of 512-byte pages. It opens
// with a 1024-byte header whose B-tree is the tag directory: its keys are the tag
// names (10 bytes, blank-padded), its record numbers the file offsets of each
// tag's own 1024-byte header. Each tag header holds the tag's key and FOR
// expressions and the root of the tag's B-tree.
//
// Interior node: attributes (0, or 1 for the root), key count, left and right
// neighbours (0xFFFFFFFF: none), then per key the full key, the big-endian record
// number and the big-endian child page; a key is the highest key of its child.
// Leaf node (attributes 2, or 3 for a root leaf): the same first 12 bytes, the free
// space, the bit masks, then per key a packed little-endian entry of record number,
// duplicate count (bytes shared with the key before it in the node) and trail count
// (trailing blanks, or trailing zero bytes for keys of numbers and dates), while the
// remaining key bytes are stored from the end of the node backwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

namespace cdx {
inline constexpr size_t kPageSize = 512;
inline constexpr size_t kHeaderSize = 1024;
inline constexpr size_t kNodeHead = 12;
inline constexpr size_t kLeafHead = 24;
inline constexpr size_t kLeafSpace = kPageSize - kLeafHead;       // 488
inline constexpr size_t kInteriorSpace = kPageSize - kNodeHead;   // 500
inline constexpr uint32_t kNone = 0xFFFFFFFF;
inline constexpr size_t kMaxKeyLength = 240;
inline constexpr size_t kTagNameLength = 10;
// A guard against loops, not a capacity: trees are kept within a level of the depth
// a whole build gives their keys, far below this even with two keys a node.
inline constexpr size_t kMaxDepth = 64;
inline constexpr size_t kReservedStart = 16;  // tag header bytes 16 to 501: not described,
inline constexpr size_t kReservedEnd = 502;   // where a writer names the collating sequence

inline constexpr uint16_t kAttrRoot = 1;
inline constexpr uint16_t kAttrLeaf = 2;

inline constexpr uint8_t kOptUnique = 0x01;
inline constexpr uint8_t kOptCandidate = 0x04;  // every key at most once; a duplicate is refused
inline constexpr uint8_t kOptFor = 0x08;
inline constexpr uint8_t kOptCompact = 0x20;
inline constexpr uint8_t kOptCompound = 0x40;
inline constexpr uint8_t kOptDirectory = 0x80;
inline constexpr uint8_t kSignature = 0x01;
}  // namespace cdx

struct TagHeader {
  uint32_t root = 0;
  uint32_t freeList = cdx::kNone;
  uint32_t counter = 0;  // changes with every rewrite, so that readers see a change
  uint16_t keyLength = 0;
  uint8_t options = cdx::kOptCompact | cdx::kOptCompound;
  bool descending = false;
  std::string keyExpr;
  std::string forExpr;
  // The collating sequence the header names ("GENERAL", "SPANISH"...); empty when it
  // names none, which means machine (byte) order like "MACHINE".
  std::string collation;
  // The header's reserved bytes (16 to 501) as read, written back unchanged.
  std::string reserved;

  bool unique() const { return (options & cdx::kOptUnique) != 0; }
  bool candidate() const { return (options & cdx::kOptCandidate) != 0; }
  // Whether character keys are the text's bytes; under another collating sequence
  // they are its weights, which only the writer's own tables give.
  bool machineOrder() const { return collation.empty() || collation == "MACHINE"; }
};

TagHeader parseTagHeader(std::string_view bytes);  // raises BadIndex
std::string buildTagHeader(const TagHeader& h);     // kHeaderSize bytes

struct KeyEntry {
  std::string key;
  uint32_t recNo = 0;
  bool operator==(const KeyEntry&) const = default;
};

// Index order: key bytes, then record number.
inline bool keyLess(const KeyEntry& a, const KeyEntry& b) {
  const int c = a.key.compare(b.key);
  return c < 0 || (c == 0 && a.recNo < b.recNo);
}

struct Node {
  uint16_t attributes = 0;
  uint32_t left = cdx::kNone;
  uint32_t right = cdx::kNone;
  std::vector<KeyEntry> keys;
  std::vector<uint32_t> children;  // interior nodes only, one per key
  // A leaf decoded flat (parseNode's `flatLeaf`), for walks that copy its keys on
  // in bulk: the keys one after another, keyLength bytes each, and their record
  // numbers; `keys` then stays empty.
  std::string flatKeys;
  std::vector<uint32_t> recNos;

  bool isLeaf() const { return (attributes & cdx::kAttrLeaf) != 0; }
};

// Decodes one page; raises BadIndex when it cannot be a node of this key length.
// A leaf's keys come flat when `flatLeaf` is set.
Node parseNode(std::string_view page, size_t keyLength, char trail, bool flatLeaf = false);

// Packs leaf keys: how many of keys[from..] fit one leaf.
size_t leafCapacity(const std::vector<KeyEntry>& keys, size_t from, size_t keyLength, char trail, int entryBytes);
// Entry width in bytes for a tag whose record numbers reach maxRecNo.
int leafEntryBytes(uint32_t maxRecNo, size_t keyLength);

std::string buildLeaf(const std::vector<KeyEntry>& keys, size_t from, size_t count, const Node& links,
                      size_t keyLength, char trail, int entryBytes);
std::string buildInterior(const Node& node, size_t keyLength);

}  // namespace xb
