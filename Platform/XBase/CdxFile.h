// Reading and writing whole .cdx files: the tag directory, each tag's header and
// the keys of its B-tree in index order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/XBase/CdxFormat.h"

namespace xb {

// Reads `length` bytes at `offset` (fewer at the end of the source).
using PageSource = std::function<std::string(uint64_t offset, size_t length)>;

struct TagInfo {
  std::string name;     // upper case, without padding
  uint32_t offset = 0;  // of the tag's header
  TagHeader header;
  std::string problem;  // why the tag's header cannot be used; empty when it can
};

// The tags the directory lists, in directory (name) order. Raises BadIndex when
// the directory itself is damaged; a tag whose own header is damaged is listed
// with its problem.
std::vector<TagInfo> readDirectory(const PageSource& source, uint64_t fileSize);

// Every key of a tag in stored (ascending) order. `trail` is the byte that
// trailing-count compression stands for: ' ' for text keys, '\0' for others.
std::vector<KeyEntry> readTagKeys(const PageSource& source, uint64_t fileSize, const TagHeader& header, char trail);

// The number of levels of a tag's B-tree (1: a root leaf), by its deepest leaf.
size_t tagDepth(const PageSource& source, uint64_t fileSize, const TagHeader& header, char trail);
// The number of levels a tree built whole over `keys` (ascending) has, as buildCdx builds it.
size_t wholeDepth(const std::vector<KeyEntry>& keys, size_t keyLength, char trail);
// The number of levels a tree built whole over `leaves` leaves has (interior nodes full).
size_t wholeDepthOver(size_t leaves, size_t keyLength);

// A tag as written: its header fields (root and counter are set by the writer)
// and its keys in ascending order.
struct TagContent {
  std::string name;
  TagHeader header;
  char trail = ' ';
  std::vector<KeyEntry> keys;
};

// The bytes of a complete .cdx file holding the tags, each header carrying `counter`.
std::string buildCdx(const std::vector<TagContent>& tags, uint32_t counter);

}  // namespace xb
