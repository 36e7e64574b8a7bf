#include "Platform/XBase/DbfFormat.h"

#include <algorithm>
#include <set>
#include <utility>

#include "Platform/Runtime/Ascii.h"
#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

bool isMemoType(char type) { return type == 'M' || isBytesMemoType(type); }

bool isBytesMemoType(char type) { return type == 'G' || type == 'P' || type == 'W'; }

bool isKnownType(char type) {
  return isMemoType(type) || std::string_view("CNFDLIYBTVQ").find(type) != std::string_view::npos;
}

bool TableHeader::hasMemoFields() const {
  return std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return isMemoType(f.type); });
}

bool isBinaryType(const FieldDef& f) {
  return f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' || f.type == '0' ||
         (isMemoType(f.type) && f.length == 4);
}

namespace {

bool validName(const std::string& name) {
  if (name.empty() || name.size() > 10 || !rt::isAsciiAlpha(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return rt::isAsciiAlnum(c) || c == '_'; });
}

// Assigns each V or Q field its length bit and each nullable field its null bit,
// in field order (a nullable V or Q field: the length bit first); returns the count.
int assignFlagBits(std::vector<FieldDef>& fields) {
  int bits = 0;
  for (FieldDef& f : fields) {
    f.varBit = (f.type == 'V' || f.type == 'Q') ? bits++ : -1;
    f.nullBit = f.nullable ? bits++ : -1;
  }
  return bits;
}

}  // namespace

uint16_t layoutFields(std::vector<FieldDef>& fields, bool visualFoxPro, FieldDef* nullFlags) {
  if (fields.empty() || fields.size() > dbf::kMaxFields) fail(err::BadDefinition, "A table needs 1 to 255 fields");
  std::set<std::string> names;
  size_t offset = 1;  // after the deletion flag
  for (FieldDef& f : fields) {
    f.name = rt::asciiUpper(f.name);
    if (!validName(f.name)) fail(err::BadDefinition, "Invalid field name \"" + f.name + "\"");
    if (!names.insert(f.name).second) fail(err::BadDefinition, "Duplicate field name \"" + f.name + "\"");
    f.type = rt::asciiUpper(f.type);
    switch (f.type) {
      case 'C':
        if (f.length < 1 || f.length > 254) fail(err::BadDefinition, "Field " + f.name + ": width 1 to 254");
        f.decimals = 0;
        break;
      case 'N':
      case 'F':
        if (f.length < 1 || f.length > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2))
          fail(err::BadDefinition, "Field " + f.name + ": invalid width or decimals");
        break;
      case 'D': f.length = 8; f.decimals = 0; break;
      case 'L': f.length = 1; f.decimals = 0; break;
      case 'M': f.length = visualFoxPro ? 4 : 10; f.decimals = 0; break;
      case 'G': f.length = visualFoxPro ? 4 : 10; f.decimals = 0; break;
      case 'W': f.length = 4; f.decimals = 0; break;
      case 'I': f.length = 4; f.decimals = 0; break;
      case 'Y': f.length = 8; f.decimals = 4; break;
      case 'T': f.length = 8; f.decimals = 0; break;
      case 'B':
        f.length = 8;
        if (f.decimals < 0 || f.decimals > 18) fail(err::BadDefinition, "Field " + f.name + ": invalid decimals");
        break;
      case 'V':
      case 'Q':
        if (f.length < 1 || f.length > 254) fail(err::BadDefinition, "Field " + f.name + ": width 1 to 254");
        f.decimals = 0;
        break;
      default: fail(err::BadDefinition, "Field " + f.name + ": unsupported type");
    }
    const bool vfpOnly = f.nullable || f.type == 'I' || f.type == 'Y' || f.type == 'T' || f.type == 'B' ||
                         f.type == 'V' || f.type == 'Q' || f.type == 'W' || f.autoIncrement;
    if (f.autoIncrement && f.type != 'I') fail(err::BadDefinition, "Field " + f.name + ": only I fields are numbered");
    if (f.autoIncrement && f.autoStep == 0) f.autoStep = 1;
    if (vfpOnly && !visualFoxPro)
      fail(err::BadDefinition, "Field " + f.name + ": a type or null value only Visual FoxPro tables hold");
    if (f.binary && f.type != 'C' && f.type != 'M')
      fail(err::BadDefinition, "Field " + f.name + ": only C and M fields are marked binary");
    if (f.type == 'Q') f.binary = true;
    f.offset = static_cast<int>(offset);
    offset += static_cast<size_t>(f.length);
  }
  const int bits = assignFlagBits(fields);
  FieldDef flags;
  if (bits > 0) {
    flags = FieldDef{dbf::kNullFlagsName, '0', (bits + 7) / 8, 0, static_cast<int>(offset)};
    offset += static_cast<size_t>(flags.length);
  }
  if (nullFlags) *nullFlags = flags;
  if (offset > dbf::kMaxRecordLength) fail(err::BadDefinition, "Record too long");
  return static_cast<uint16_t>(offset);
}

namespace {

// The single-byte code pages FoxPro marks in table headers, by mark.
constexpr std::pair<uint8_t, int> kCodePageMarks[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x64, 852},  {0x65, 866},  {0x66, 865},
    {0x67, 861},  {0x6A, 737},  {0x6B, 857},  {0x7C, 874},   {0x7D, 1255}, {0x7E, 1256}, {0x96, 10007},
    {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257},
};

}  // namespace

int codePageOfMark(uint8_t mark) {
  for (const auto& [m, page] : kCodePageMarks)
    if (m == mark) return page;
  return 1252;
}

std::optional<uint8_t> markOfCodePage(int codePage) {
  for (const auto& [m, page] : kCodePageMarks)
    if (page == codePage) return m;
  return std::nullopt;
}

TableHeader parseHeader(std::string_view b, uint64_t fileSize) {
  if (b.size() < dbf::kHeaderSize) fail(err::BadTable, "Table header too short");
  TableHeader h;
  h.version = static_cast<uint8_t>(b[0]);
  if (h.version != dbf::kDBase3 && h.version != dbf::kVisualFoxPro && h.version != dbf::kVisualFoxProAutoinc &&
      h.version != dbf::kVisualFoxProVarchar && h.version != dbf::kFoxPro2Memo)
    fail(err::BadTable, "Unknown table version");
  h.year = 1900 + static_cast<uint8_t>(b[1]);
  h.month = static_cast<uint8_t>(b[2]);
  h.day = static_cast<uint8_t>(b[3]);
  h.recordCount = le32(b.data() + 4);
  h.headerLength = le16(b.data() + 8);
  h.recordLength = le16(b.data() + 10);
  h.flags = static_cast<uint8_t>(b[28]);
  h.codePage = static_cast<uint8_t>(b[29]);
  if (h.headerLength < dbf::kHeaderSize + dbf::kDescriptorSize + 1 || h.headerLength > b.size() ||
      h.headerLength > fileSize || h.recordLength < 2)
    fail(err::BadTable, "Invalid table header lengths");

  size_t offset = 1;
  for (size_t pos = dbf::kHeaderSize; pos + dbf::kDescriptorSize <= h.headerLength && b[pos] != dbf::kTerminator;
       pos += dbf::kDescriptorSize) {
    FieldDef f;
    std::string_view raw = b.substr(pos, 11);
    f.name = std::string(raw.substr(0, std::min(raw.find('\0'), size_t{10})));
    f.type = rt::asciiUpper(b[pos + 11]);
    f.length = static_cast<uint8_t>(b[pos + 16]);
    f.decimals = static_cast<uint8_t>(b[pos + 17]);
    const auto flags = static_cast<uint8_t>(b[pos + 18]);
    f.nullable = (flags & dbf::kFieldNullable) != 0;
    f.binary = (flags & dbf::kFieldBinary) != 0 || f.type == 'Q';
    f.descriptor = static_cast<int>((pos - dbf::kHeaderSize) / dbf::kDescriptorSize);
    if (f.type == 'I' && (flags & dbf::kFieldAutoIncrement) == dbf::kFieldAutoIncrement) {
      f.autoIncrement = true;
      f.binary = false;  // the bit is part of the autoincrement mark here
      f.autoNext = le32(b.data() + pos + dbf::kAutoNextAt);
      f.autoStep = static_cast<uint8_t>(b[pos + dbf::kAutoStepAt]);
    }
    // Wide character fields keep the high byte of their width in the decimals byte.
    if (f.type == 'C' && f.decimals != 0 && h.version == dbf::kDBase3) {
      f.length += f.decimals * 256;
      f.decimals = 0;
    }
    if (f.length == 0 || f.name.empty()) fail(err::BadTable, "Invalid field descriptor");
    // Binary types have fixed widths; any other width would read beyond the field.
    const int fixed = f.type == 'I' ? 4 : (f.type == 'Y' || f.type == 'B' || f.type == 'T') ? 8 : 0;
    if (fixed != 0 && f.length != fixed) fail(err::BadTable, "Invalid width of field " + f.name);
    f.offset = static_cast<int>(offset);
    offset += static_cast<size_t>(f.length);
    if (f.type == '0') h.nullFlags = std::move(f);
    else h.fields.push_back(std::move(f));
  }
  if (h.fields.empty()) fail(err::BadTable, "Table without fields");
  if (offset > h.recordLength) fail(err::BadTable, "Fields exceed the record length");
  const int bits = assignFlagBits(h.fields);
  if (bits > h.nullFlags.length * 8) fail(err::BadTable, "Null flags missing for nullable or varchar fields");

  // A header may claim more records than a truncated file holds: read what is there.
  const uint64_t room = (fileSize - h.headerLength) / h.recordLength;
  if (h.recordCount > room) h.recordCount = static_cast<uint32_t>(room);
  return h;
}

std::string buildHeader(const TableHeader& h) {
  std::string b(h.headerLength, '\0');
  b[0] = static_cast<char>(h.version);
  b[1] = static_cast<char>(std::clamp(h.year - 1900, 0, 255));
  b[2] = static_cast<char>(h.month);
  b[3] = static_cast<char>(h.day);
  putLe32(b.data() + 4, h.recordCount);
  putLe16(b.data() + 8, h.headerLength);
  putLe16(b.data() + 10, h.recordLength);
  b[28] = static_cast<char>(h.flags);
  b[29] = static_cast<char>(h.codePage);
  size_t pos = dbf::kHeaderSize;
  std::vector<FieldDef> all = h.fields;
  if (h.nullFlags.length > 0) all.push_back(h.nullFlags);
  for (const FieldDef& f : all) {
    std::copy(f.name.begin(), f.name.end(), b.begin() + static_cast<std::ptrdiff_t>(pos));
    b[pos + 11] = f.type;
    if (h.isVisualFoxPro()) putLe32(b.data() + pos + 12, static_cast<uint32_t>(f.offset));
    b[pos + 16] = static_cast<char>(f.length);
    b[pos + 17] = static_cast<char>(f.decimals);
    uint8_t flags = 0;
    if (f.type == '0') flags = dbf::kFieldSystem | dbf::kFieldBinary;
    if (f.nullable) flags |= dbf::kFieldNullable;
    if (f.binary) flags |= dbf::kFieldBinary;
    if (f.autoIncrement) {
      flags |= dbf::kFieldAutoIncrement;
      putLe32(b.data() + pos + dbf::kAutoNextAt, f.autoNext);
      b[pos + dbf::kAutoStepAt] = static_cast<char>(f.autoStep);
    }
    b[pos + 18] = static_cast<char>(flags);
    pos += dbf::kDescriptorSize;
  }
  b[pos] = dbf::kTerminator;
  return b;
}

}  // namespace xb
