#include "Platform/XBase/CdxFormat.h"

#include <algorithm>
#include <cstring>

#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/ShortCopy.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

[[noreturn]] void bad(const std::string& what) { fail(err::BadIndex, "Damaged index: " + what); }

int bitsFor(uint64_t n) {
  int bits = 0;
  while (n > 0) {
    ++bits;
    n >>= 1;
  }
  return bits;
}

// Keys of wide fields are mostly their trailing run, so it is measured a word at a time.
size_t trailCount(const std::string& key, char trail) {
  uint64_t run = 0;
  std::memset(&run, trail, sizeof run);
  size_t end = key.size();
  for (uint64_t word = 0; end >= 8; end -= 8) {
    std::memcpy(&word, key.data() + end - 8, 8);
    if (word != run) break;
  }
  while (end > 0 && key[end - 1] == trail) --end;
  return key.size() - end;
}

// Bytes a key shares with the key before it in a leaf. A reader rebuilds the
// previous key from its stored bytes and fills its trailing run with the trail
// byte only at the end (or not at all), so the shared run must stop where the
// previous key's trailing run begins: counting into it makes other engines read
// wrong bytes in this key. `trails` and `prevTrails` are the keys' trailing runs.
size_t sharedCount(const std::string* prev, size_t prevTrails, const std::string& key, size_t trails,
                   size_t keyLength) {
  if (!prev) return 0;
  const size_t limit = std::min({keyLength - trails, prev->size() - prevTrails, key.size()});
  return static_cast<size_t>(std::mismatch(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(limit),
                                           prev->begin()).first - key.begin());
}

// The collating sequences FoxPro builds tags with: a name among the reserved bytes,
// standing on its own between zero bytes.
std::string collationIn(std::string_view reserved) {
  static constexpr std::string_view kNames[] = {
      "MACHINE", "GENERAL", "ARABIC", "CZECH",  "DUTCH",  "GERMAN", "GREEK",  "HEBREW",
      "HUNGARY", "ICELAND", "JAPANESE", "KOREAN", "NORDAN", "PINYIN", "POLISH", "RUSSIAN",
      "SLOVAK",  "SPANISH", "STROKE", "SWEFIN", "THAI",   "TURKISH", "UNIQWT"};
  for (size_t i = 0; i < reserved.size(); ++i) {
    if (reserved[i] == '\0' || (i > 0 && reserved[i - 1] != '\0')) continue;
    const size_t end = std::min(reserved.find('\0', i), reserved.size());
    const std::string_view word = reserved.substr(i, end - i);
    for (std::string_view name : kNames)
      if (word == name) return std::string(name);
    i = end;
  }
  return {};
}

}  // namespace

TagHeader parseTagHeader(std::string_view b) {
  if (b.size() < cdx::kHeaderSize) bad("tag header beyond the end of the file");
  TagHeader h;
  h.root = le32(b.data());
  h.freeList = le32(b.data() + 4);
  h.counter = le32(b.data() + 8);
  h.keyLength = le16(b.data() + 12);
  h.options = static_cast<uint8_t>(b[14]);
  if (h.keyLength == 0 || h.keyLength > cdx::kMaxKeyLength) bad("key length");
  h.descending = le16(b.data() + 502) != 0;
  h.reserved = std::string(b.substr(cdx::kReservedStart, cdx::kReservedEnd - cdx::kReservedStart));
  h.collation = collationIn(h.reserved);
  const size_t forPos = le16(b.data() + 504), forLen = le16(b.data() + 506);
  const size_t keyPos = le16(b.data() + 508), keyLen = le16(b.data() + 510);
  const std::string_view pool = b.substr(512, 512);
  auto text = [&](size_t pos, size_t len) {
    if (pos >= pool.size() || len == 0) return std::string();
    std::string_view s = pool.substr(pos, std::min(len, pool.size() - pos));
    return std::string(s.substr(0, s.find('\0')));
  };
  h.keyExpr = text(keyPos, keyLen);
  // The FOR expression follows the key's in the pool. Bytes 504-505 are its position
  // here; descriptions call them reserved or the pool's total length, and writers
  // leave them 0 or write that total: then the FOR expression starts after the key.
  const bool forAfterKey = forPos == 0 || forPos == keyPos + keyLen + forLen;
  h.forExpr = text(forAfterKey ? keyPos + keyLen : forPos, forLen);
  return h;
}

std::string buildTagHeader(const TagHeader& h) {
  std::string b(cdx::kHeaderSize, '\0');
  putLe32(b.data(), h.root);
  putLe32(b.data() + 4, h.freeList);
  putLe32(b.data() + 8, h.counter);
  putLe16(b.data() + 12, h.keyLength);
  uint8_t options = h.options;
  if (!h.forExpr.empty()) options |= cdx::kOptFor;
  b[14] = static_cast<char>(options);
  b[15] = static_cast<char>(cdx::kSignature);
  if (h.reserved.size() == cdx::kReservedEnd - cdx::kReservedStart) b.replace(cdx::kReservedStart, h.reserved.size(), h.reserved);
  putLe16(b.data() + 502, h.descending ? 1 : 0);
  const size_t keyLen = h.keyExpr.empty() ? 0 : h.keyExpr.size() + 1;
  const size_t forLen = h.forExpr.size() + 1;
  if (keyLen + forLen > 512) fail(err::BadDefinition, "Index expressions too long");
  putLe16(b.data() + 504, static_cast<uint16_t>(keyLen));
  putLe16(b.data() + 506, static_cast<uint16_t>(forLen));
  putLe16(b.data() + 508, 0);
  putLe16(b.data() + 510, static_cast<uint16_t>(keyLen));
  b.replace(512, h.keyExpr.size(), h.keyExpr);
  b.replace(512 + keyLen, h.forExpr.size(), h.forExpr);
  return b;
}

Node parseNode(std::string_view p, size_t keyLength, char trail, bool flatLeaf) {
  if (p.size() < cdx::kPageSize) bad("node beyond the end of the file");
  Node n;
  n.attributes = le16(p.data());
  const size_t count = le16(p.data() + 2);
  n.left = le32(p.data() + 4);
  n.right = le32(p.data() + 8);
  // Bit 0 marks the root, bit 1 a leaf; writers set bit 2 as well on some nodes.
  if (n.attributes > 7) bad("node attributes");
  if (!n.isLeaf()) {
    if (count * (keyLength + 8) > cdx::kInteriorSpace) bad("interior key count");
    n.keys.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const char* e = p.data() + cdx::kNodeHead + i * (keyLength + 8);
      n.keys.push_back({std::string(e, keyLength), be32(e + keyLength)});
      n.children.push_back(be32(e + keyLength + 4));
    }
    return n;
  }
  const uint32_t recMask = le32(p.data() + 14);
  const int recBits = static_cast<uint8_t>(p[20]);
  const int dupBits = static_cast<uint8_t>(p[21]);
  const int trailBits = static_cast<uint8_t>(p[22]);
  const int entryBytes = static_cast<uint8_t>(p[23]);
  if (entryBytes < 1 || entryBytes > 8 || recBits + dupBits + trailBits > entryBytes * 8 || recBits > 32 ||
      dupBits > 16 || trailBits > 16)
    bad("leaf bit layout");
  if (count * static_cast<size_t>(entryBytes) > cdx::kLeafSpace) bad("leaf key count");
  const uint64_t dupMask = (uint64_t{1} << dupBits) - 1, trailMask = (uint64_t{1} << trailBits) - 1;
  size_t dataEnd = cdx::kPageSize;
  const size_t entriesEnd = cdx::kLeafHead + count * static_cast<size_t>(entryBytes);
  // Each key is built over the one before it: its first `dup` bytes are the same.
  n.flatKeys.resize(count * keyLength);
  n.recNos.resize(count);
  char* key = n.flatKeys.data();
  for (size_t i = 0; i < count; ++i, key += keyLength) {
    // The entry's bits, low byte first; the bytes past it that a word load takes
    // in are above every field's bits.
    const size_t at = cdx::kLeafHead + i * static_cast<size_t>(entryBytes);
    uint64_t v = 0;
    if (at + 8 <= p.size()) {
      v = le64(p.data() + at);
    } else {
      const auto* e = reinterpret_cast<const unsigned char*>(p.data() + at);
      for (int k = entryBytes - 1; k >= 0; --k) v = (v << 8) | e[k];
    }
    const size_t dup = static_cast<size_t>((v >> recBits) & dupMask);
    const size_t trails = static_cast<size_t>((v >> (recBits + dupBits)) & trailMask);
    if (dup + trails > keyLength || (i == 0 && dup > 0)) bad("leaf key compression");
    const size_t dataLen = keyLength - dup - trails;
    if (dataLen > dataEnd - entriesEnd) bad("leaf key data");
    dataEnd -= dataLen;
    if (dup > 0) copyShort(key, key - keyLength, dup);
    copyShort(key + dup, p.data() + dataEnd, dataLen);
    fillShort(key + dup + dataLen, trail, trails);
    n.recNos[i] = static_cast<uint32_t>(v) & recMask;
  }
  if (!flatLeaf) {
    n.keys.reserve(count);
    for (size_t i = 0; i < count; ++i) n.keys.push_back({n.flatKeys.substr(i * keyLength, keyLength), n.recNos[i]});
    n.flatKeys.clear();
    n.recNos.clear();
  }
  return n;
}

int leafEntryBytes(uint32_t maxRecNo, size_t keyLength) {
  const int countBits = bitsFor(keyLength);
  const int recBits = std::max(bitsFor(maxRecNo), 8);
  return std::max(3, (recBits + 2 * countBits + 7) / 8);
}

size_t leafCapacity(const std::vector<KeyEntry>& keys, size_t from, size_t keyLength, char trail, int entryBytes) {
  size_t used = 0, n = 0, prevTrails = 0;
  const std::string* prev = nullptr;
  for (size_t i = from; i < keys.size(); ++i) {
    const std::string& key = keys[i].key;
    const size_t trails = trailCount(key, trail);
    const size_t dup = sharedCount(prev, prevTrails, key, trails, keyLength);
    const size_t need = static_cast<size_t>(entryBytes) + keyLength - dup - trails;
    if (used + need > cdx::kLeafSpace) break;
    used += need;
    ++n;
    prev = &key;
    prevTrails = trails;
  }
  return n;
}

std::string buildLeaf(const std::vector<KeyEntry>& keys, size_t from, size_t count, const Node& links,
                      size_t keyLength, char trail, int entryBytes) {
  std::string p(cdx::kPageSize, '\0');
  const int countBits = bitsFor(keyLength);
  const int recBits = std::min(32, entryBytes * 8 - 2 * countBits);
  putLe16(p.data(), links.attributes);
  putLe16(p.data() + 2, static_cast<uint16_t>(count));
  putLe32(p.data() + 4, links.left);
  putLe32(p.data() + 8, links.right);
  putLe32(p.data() + 14, recBits >= 32 ? 0xFFFFFFFFu : static_cast<uint32_t>((uint64_t{1} << recBits) - 1));
  p[18] = static_cast<char>((1u << countBits) - 1);
  p[19] = static_cast<char>((1u << countBits) - 1);
  p[20] = static_cast<char>(recBits);
  p[21] = static_cast<char>(countBits);
  p[22] = static_cast<char>(countBits);
  p[23] = static_cast<char>(entryBytes);
  size_t dataEnd = cdx::kPageSize;
  const std::string* prev = nullptr;
  size_t prevTrails = 0;
  for (size_t i = 0; i < count; ++i) {
    const KeyEntry& k = keys[from + i];
    const size_t trails = trailCount(k.key, trail);
    const size_t dup = sharedCount(prev, prevTrails, k.key, trails, keyLength);
    const size_t dataLen = keyLength - dup - trails;
    const uint64_t v = static_cast<uint64_t>(k.recNo) | (static_cast<uint64_t>(dup) << recBits) |
                       (static_cast<uint64_t>(trails) << (recBits + countBits));
    for (int b = 0; b < entryBytes; ++b)
      p[cdx::kLeafHead + i * entryBytes + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    dataEnd -= dataLen;
    p.replace(dataEnd, dataLen, k.key, dup, dataLen);
    prev = &k.key;
    prevTrails = trails;
  }
  putLe16(p.data() + 12, static_cast<uint16_t>(dataEnd - cdx::kLeafHead - count * entryBytes));
  return p;
}

std::string buildInterior(const Node& n, size_t keyLength) {
  std::string p(cdx::kPageSize, '\0');
  putLe16(p.data(), n.attributes);
  putLe16(p.data() + 2, static_cast<uint16_t>(n.keys.size()));
  putLe32(p.data() + 4, n.left);
  putLe32(p.data() + 8, n.right);
  for (size_t i = 0; i < n.keys.size(); ++i) {
    char* e = p.data() + cdx::kNodeHead + i * (keyLength + 8);
    std::copy(n.keys[i].key.begin(), n.keys[i].key.end(), e);
    putBe32(e + keyLength, n.keys[i].recNo);
    putBe32(e + keyLength + 4, n.children[i]);
  }
  return p;
}

}  // namespace xb
