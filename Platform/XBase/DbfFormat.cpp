#include "Platform/XBase/DbfFormat.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

bool TableHeader::hasMemoFields() const {
  return std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == 'M'; });
}

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool validName(const std::string& name) {
  if (name.empty() || name.size() > 10 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

uint16_t layoutFields(std::vector<FieldDef>& fields, bool visualFoxPro) {
  if (fields.empty() || fields.size() > dbf::kMaxFields) fail(err::BadDefinition, "A table needs 1 to 255 fields");
  std::set<std::string> names;
  size_t offset = 1;  // after the deletion flag
  for (FieldDef& f : fields) {
    f.name = upper(f.name);
    if (!validName(f.name)) fail(err::BadDefinition, "Invalid field name \"" + f.name + "\"");
    if (!names.insert(f.name).second) fail(err::BadDefinition, "Duplicate field name \"" + f.name + "\"");
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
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
      case 'I': f.length = 4; f.decimals = 0; break;
      default: fail(err::BadDefinition, "Field " + f.name + ": unsupported type");
    }
    f.offset = static_cast<int>(offset);
    offset += static_cast<size_t>(f.length);
  }
  if (offset > dbf::kMaxRecordLength) fail(err::BadDefinition, "Record too long");
  return static_cast<uint16_t>(offset);
}

TableHeader parseHeader(std::string_view b, uint64_t fileSize) {
  if (b.size() < dbf::kHeaderSize) fail(err::BadTable, "Table header too short");
  TableHeader h;
  h.version = static_cast<uint8_t>(b[0]);
  if (h.version != dbf::kDBase3 && h.version != dbf::kVisualFoxPro && h.version != dbf::kVisualFoxProAutoinc &&
      h.version != dbf::kFoxPro2Memo)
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
    f.type = b[pos + 11];
    f.length = static_cast<uint8_t>(b[pos + 16]);
    f.decimals = static_cast<uint8_t>(b[pos + 17]);
    // Wide character fields keep the high byte of their width in the decimals byte.
    if (f.type == 'C' && f.decimals != 0 && h.version == dbf::kDBase3) {
      f.length += f.decimals * 256;
      f.decimals = 0;
    }
    if (f.length == 0 || f.name.empty()) fail(err::BadTable, "Invalid field descriptor");
    f.offset = static_cast<int>(offset);
    offset += static_cast<size_t>(f.length);
    h.fields.push_back(std::move(f));
  }
  if (h.fields.empty()) fail(err::BadTable, "Table without fields");
  if (offset > h.recordLength) fail(err::BadTable, "Fields exceed the record length");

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
  for (const FieldDef& f : h.fields) {
    std::copy(f.name.begin(), f.name.end(), b.begin() + static_cast<std::ptrdiff_t>(pos));
    b[pos + 11] = f.type;
    if (h.isVisualFoxPro()) putLe32(b.data() + pos + 12, static_cast<uint32_t>(f.offset));
    b[pos + 16] = static_cast<char>(f.length);
    b[pos + 17] = static_cast<char>(f.decimals);
    pos += dbf::kDescriptorSize;
  }
  b[pos] = dbf::kTerminator;
  return b;
}

}  // namespace xb
