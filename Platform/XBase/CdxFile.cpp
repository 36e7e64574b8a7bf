/*
 * Turns index bytes into tags and ordered keys, and builds a complete index from such keys.
 * Reading starts at readDirectory, whose tag headers then go to readTagKeys or tagDepth; all three
 * share the walk in collect. Writing goes through appendTree, which lays a tree out bottom-up and
 * returns the root that buildCdx stores in a header reserved earlier. wholeDepth joins both halves
 * by building a tree in memory and measuring it, while wholeDepthOver gets a depth by arithmetic
 * alone. No state survives a call.
 */
#include "Platform/XBase/CdxFile.h"

#include <algorithm>
#include <set>

#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

[[noreturn]] void bad(const std::string& what) { fail(err::BadIndex, "Damaged index: " + what); }

// Depth-first walk from the root; a damaged file cannot make it loop or recurse
// without end, as every page is visited at most once and depth is bounded.
void collect(const PageSource& source, uint64_t fileSize, uint32_t page, size_t keyLength, char trail, int depth,
             std::set<uint32_t>& seen, std::vector<KeyEntry>& out, int* deepest = nullptr) {
  if (static_cast<size_t>(depth) > cdx::kMaxDepth) bad("tree too deep");
  // Offsets below 512 would point into the directory header. The sum is made in 64 bits so that an
  // offset near 4 GB cannot wrap round and pass.
  if (page % cdx::kPageSize != 0 || page < cdx::kPageSize || uint64_t{page} + cdx::kPageSize > fileSize)
    bad("node offset");
  // The page is recorded before its children are followed, so a child pointing back to an ancestor
  // is caught. Each walk needs its own empty set.
  if (!seen.insert(page).second) bad("node visited twice");
  Node n = parseNode(source(page, cdx::kPageSize), keyLength, trail);
  if (n.isLeaf()) {
    for (KeyEntry& k : n.keys) out.push_back(std::move(k));
    // Depth counts from 0 at the root, so a root leaf reports 1.
    if (deepest) *deepest = std::max(*deepest, depth + 1);
    return;
  }
  // Visiting children in stored order keeps `out` in index order. Interior keys are not added, as
  // they only repeat the highest key of each child.
  for (uint32_t child : n.children) collect(source, fileSize, child, keyLength, trail, depth + 1, seen, out, deepest);
}

std::string rtrimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Appends the pages of one B-tree over `keys` at `base`; returns the root's offset.
uint32_t appendTree(std::string& file, const std::vector<KeyEntry>& keys, size_t keyLength, char trail) {
  uint32_t maxRec = 0;
  for (const KeyEntry& k : keys) maxRec = std::max(maxRec, k.recNo);
  // One width, taken from the highest record number of the whole tree, serves both the capacity
  // count and the leaf writing; they must agree or a leaf could overflow.
  const int entryBytes = leafEntryBytes(maxRec, keyLength);

  // Leaves first, each holding as many keys as fit.
  std::vector<std::pair<size_t, size_t>> leaves;  // (first key, count)
  // The split into leaves is settled before any page is written, because the neighbour links
  // depend on how many leaves there are.
  for (size_t from = 0; from < keys.size();) {
    const size_t n = leafCapacity(keys, from, keyLength, trail, entryBytes);
    // Without this stop a count of zero would leave `from` unchanged and the loop would never end.
    if (n == 0) bad("key does not fit a leaf");
    leaves.emplace_back(from, n);
    from += n;
  }
  // A tree without keys still gets one page, an empty root leaf, so that its header has a root to
  // point to.
  if (leaves.empty()) leaves.emplace_back(0, 0);

  struct Level {
    std::vector<uint32_t> pages;
    std::vector<KeyEntry> highest;
  };
  Level level;
  const uint32_t first = static_cast<uint32_t>(file.size());
  for (size_t i = 0; i < leaves.size(); ++i) {
    Node links;
    links.attributes = cdx::kAttrLeaf | (leaves.size() == 1 ? cdx::kAttrRoot : 0);
    // Leaves lie back to back, so links are computed before the pages exist: with `first` at 1024,
    // leaf 1 is at 1536 and its left neighbour at 1024.
    links.left = i == 0 ? cdx::kNone : first + static_cast<uint32_t>((i - 1) * cdx::kPageSize);
    links.right = i + 1 == leaves.size() ? cdx::kNone : first + static_cast<uint32_t>((i + 1) * cdx::kPageSize);
    level.pages.push_back(static_cast<uint32_t>(file.size()));
    // Only the single leaf of an empty tree has no highest key, and then the interior loop below
    // does not run.
    if (leaves[i].second > 0) level.highest.push_back(keys[leaves[i].first + leaves[i].second - 1]);
    file += buildLeaf(keys, leaves[i].first, leaves[i].second, links, keyLength, trail, entryBytes);
  }

  // Interior levels until one node remains.
  const size_t fanout = cdx::kInteriorSpace / (keyLength + 8);
  while (level.pages.size() > 1) {
    Level up;
    // Rounds up: 10-byte keys give a fanout of 500 / 18 = 27, so 28 pages need (28 + 26) / 27 = 2
    // parents, the second with one child.
    const size_t count = (level.pages.size() + fanout - 1) / fanout;
    const uint32_t start = static_cast<uint32_t>(file.size());
    for (size_t i = 0; i < count; ++i) {
      Node n;
      n.attributes = count == 1 ? cdx::kAttrRoot : 0;
      n.left = i == 0 ? cdx::kNone : start + static_cast<uint32_t>((i - 1) * cdx::kPageSize);
      n.right = i + 1 == count ? cdx::kNone : start + static_cast<uint32_t>((i + 1) * cdx::kPageSize);
      const size_t from = i * fanout, to = std::min(level.pages.size(), from + fanout);
      for (size_t c = from; c < to; ++c) {
        n.keys.push_back(level.highest[c]);
        n.children.push_back(level.pages[c]);
      }
      up.pages.push_back(static_cast<uint32_t>(file.size()));
      up.highest.push_back(n.keys.back());
      file += buildInterior(n, keyLength);
    }
    level = std::move(up);
  }
  return level.pages.front();
}

}  // namespace

std::vector<TagInfo> readDirectory(const PageSource& source, uint64_t fileSize) {
  // The least possible file is the directory's header and one node, 1536 bytes.
  if (fileSize < cdx::kHeaderSize + cdx::kPageSize) bad("file too short");
  const TagHeader dir = parseTagHeader(source(0, cdx::kHeaderSize));
  std::set<uint32_t> seen;
  std::vector<KeyEntry> names;
  collect(source, fileSize, dir.root, dir.keyLength, ' ', 0, seen, names);
  std::vector<TagInfo> tags;
  for (const KeyEntry& k : names) {
    TagInfo t;
    t.name = rtrimmed(k.key);
    // In the directory's tree the record number is the file offset of the tag's header.
    t.offset = k.recNo;
    if (t.offset % cdx::kPageSize != 0 || uint64_t{t.offset} + cdx::kHeaderSize > fileSize) {
      t.problem = "its header lies outside the index file";
    } else {
      // An error here is kept with this tag alone, so the remaining tags can still be listed.
      try {
        t.header = parseTagHeader(source(t.offset, cdx::kHeaderSize));
      } catch (const rt::Error& e) {
        t.problem = e.description();
      }
    }
    tags.push_back(std::move(t));
  }
  return tags;
}

std::vector<KeyEntry> readTagKeys(const PageSource& source, uint64_t fileSize, const TagHeader& header, char trail) {
  std::set<uint32_t> seen;
  std::vector<KeyEntry> keys;
  collect(source, fileSize, header.root, header.keyLength, trail, 0, seen, keys);
  return keys;
}

size_t tagDepth(const PageSource& source, uint64_t fileSize, const TagHeader& header, char trail) {
  std::set<uint32_t> seen;
  std::vector<KeyEntry> keys;
  int deepest = 0;
  collect(source, fileSize, header.root, header.keyLength, trail, 0, seen, keys, &deepest);
  return static_cast<size_t>(deepest);
}

size_t wholeDepth(const std::vector<KeyEntry>& keys, size_t keyLength, char trail) {
  std::string file(cdx::kHeaderSize, '\0');
  const uint32_t root = appendTree(file, keys, keyLength, trail);
  const auto source = [&file](uint64_t offset, size_t length) { return file.substr(offset, length); };
  TagHeader h;
  // Root and key length are all that tagDepth takes from a header.
  h.root = root;
  h.keyLength = static_cast<uint16_t>(keyLength);
  return tagDepth(source, file.size(), h, trail);
}

size_t wholeDepthOver(size_t leaves, size_t keyLength) {
  const size_t fanout = cdx::kInteriorSpace / (keyLength + 8);
  size_t depth = 1;
  // Each pass replaces a level by its parents: with a fanout of 27, 28 leaves become 2 and then 1,
  // giving depth 3. Zero or one leaf gives 1.
  for (size_t n = leaves; n > 1; n = (n + fanout - 1) / fanout) ++depth;
  return depth;
}

std::string buildCdx(const std::vector<TagContent>& tags, uint32_t counter) {
  // Tag bodies first (after the directory header and its pages), then the directory.
  std::vector<TagContent> sorted = tags;
  // Directory keys must be ascending, and they are appended in this order; sorting a copy leaves
  // the caller's list alone.
  std::sort(sorted.begin(), sorted.end(), [](const TagContent& a, const TagContent& b) { return a.name < b.name; });

  std::string file(cdx::kHeaderSize, '\0');
  std::vector<KeyEntry> directory;
  for (const TagContent& t : sorted) {
    if (t.name.empty() || t.name.size() > cdx::kTagNameLength) fail(err::BadDefinition, "Invalid tag name");
    const uint32_t headerAt = static_cast<uint32_t>(file.size());
    // The header's space is taken first because the tree's pages follow it, while its root is
    // known only once they are laid out.
    file += std::string(cdx::kHeaderSize, '\0');
    TagHeader h = t.header;
    h.counter = counter;
    h.freeList = cdx::kNone;
    h.root = appendTree(file, t.keys, h.keyLength, t.trail);
    file.replace(headerAt, cdx::kHeaderSize, buildTagHeader(h));
    std::string key = t.name;
    // Keys have a fixed width in the nodes, so short names are padded; readDirectory strips the
    // blanks again.
    key.resize(cdx::kTagNameLength, ' ');
    directory.push_back({key, headerAt});
  }
  TagHeader dir;
  dir.keyLength = cdx::kTagNameLength;
  dir.options = cdx::kOptCompact | cdx::kOptCompound | cdx::kOptDirectory;
  dir.counter = counter;
  // The directory's tree comes last, since its entries need every tag's header offset. With no
  // tags it is an empty root leaf.
  dir.root = appendTree(file, directory, cdx::kTagNameLength, ' ');
  file.replace(0, cdx::kHeaderSize, buildTagHeader(dir));
  return file;
}

}  // namespace xb
