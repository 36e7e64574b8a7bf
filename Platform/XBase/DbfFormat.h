// Layout of a .dbf data file: the 32-byte table header, one 32-byte descriptor
// per field, a 0x0D terminator (and, in Visual FoxPro tables, a 263-byte
// database back-link), then fixed-length records, each led by a deletion flag
// (' ' or '*'), and a 0x1A end-of-file byte.
//
// This header only describes the format; parseHeader and buildHeader turn
// bytes into a TableHeader and back. Nothing here touches a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

namespace dbf {
inline constexpr uint8_t kDBase3 = 0x03;        // dBase III / FoxPro 2 without memo
inline constexpr uint8_t kVisualFoxPro = 0x30;  // Visual FoxPro
inline constexpr uint8_t kVisualFoxProAutoinc = 0x31;
inline constexpr uint8_t kVisualFoxProVarchar = 0x32;  // with varchar or varbinary fields
inline constexpr uint8_t kFoxPro2Memo = 0xF5;   // FoxPro 2 with an .fpt memo file

inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kDescriptorSize = 32;
inline constexpr size_t kBacklinkSize = 263;    // Visual FoxPro only
inline constexpr char kTerminator = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';

// Table flags (header byte 28).
inline constexpr uint8_t kFlagHasCdx = 0x01;
inline constexpr uint8_t kFlagHasMemo = 0x02;
// Code page mark (header byte 29) of Windows-1252.
inline constexpr uint8_t kCodePage1252 = 0x03;

// Field flags (descriptor byte 18).
inline constexpr uint8_t kFieldSystem = 0x01;    // hidden, as _NullFlags
inline constexpr uint8_t kFieldNullable = 0x02;
inline constexpr uint8_t kFieldBinary = 0x04;    // no code page conversion
inline constexpr uint8_t kFieldAutoIncrement = 0x0C;  // an I field numbered by the table (binary bit included)
// Where an autoincrement field's descriptor keeps the next value (4 bytes, little
// endian) and the step (1 byte).
inline constexpr size_t kAutoNextAt = 19;
inline constexpr size_t kAutoStepAt = 23;
inline constexpr const char* kNullFlagsName = "_NullFlags";

inline constexpr size_t kMaxFields = 255;
inline constexpr size_t kMaxRecordLength = 65500;
}  // namespace dbf

// A field as declared: name (at most 10 characters), type letter, width and decimals.
// Types: C (text), N and F (numbers as text), D (date as YYYYMMDD), L (logical),
// M (memo), and in Visual FoxPro tables also I (4-byte integer), Y (currency: an
// 8-byte integer scaled by 10,000), B (8-byte double), T (date-time: 4-byte Julian
// day and 4-byte milliseconds), G (general: a memo of opaque bytes), V and Q
// (varchar and varbinary: shorter values keep their length in the last byte), W
// (blob: a memo of opaque bytes), and P (picture, read from tables of others: a
// memo of opaque bytes). A nullable field and every V or Q field has bits in the
// hidden _NullFlags field. An I field may be numbered by the table (autoincrement):
// each appended record takes the next value, and the descriptor keeps the next
// value and the step.
struct FieldDef {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
  int offset = 0;  // position in the record, after the deletion flag (set by the layout)
  bool nullable = false;
  bool binary = false;  // C or M without code page conversion
  int nullBit = -1;     // bit in _NullFlags telling the value is null (set by the layout)
  int varBit = -1;      // V and Q: bit telling the last byte holds the length (set by the layout)
  bool autoIncrement = false;  // I fields: numbered by the table on append
  uint32_t autoNext = 1;       // the value the next appended record takes (as the header was read)
  uint8_t autoStep = 1;
  int descriptor = -1;         // index of the field's descriptor in the header (set when parsed)
};

// Field types whose value lives in the memo file (the record holds its block number).
bool isMemoType(char type);
// Memo types holding bytes rather than text: G, P and W.
bool isBytesMemoType(char type);
// Types the engine reads and writes; a field of another type is read as the text
// of its bytes and never written.
bool isKnownType(char type);

struct TableHeader {
  uint8_t version = dbf::kDBase3;
  uint32_t recordCount = 0;
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
  uint8_t flags = 0;
  uint8_t codePage = dbf::kCodePage1252;
  int year = 0, month = 0, day = 0;  // date of the last update
  std::vector<FieldDef> fields;  // the fields a user sees; _NullFlags is apart
  FieldDef nullFlags;            // the hidden _NullFlags field; length 0 when there is none

  bool isVisualFoxPro() const {
    return version == dbf::kVisualFoxPro || version == dbf::kVisualFoxProAutoinc ||
           version == dbf::kVisualFoxProVarchar;
  }
  bool hasMemoFields() const;
};

// Checks a field list (names, types, widths), assigns offsets and null-flag bits
// and returns the record length; `nullFlags` receives the hidden field those bits
// need (length 0 when none does). Raises BadDefinition for an invalid list, and for
// the Visual FoxPro types and nullable fields in other tables.
uint16_t layoutFields(std::vector<FieldDef>& fields, bool visualFoxPro, FieldDef* nullFlags = nullptr);

// Types whose values are stored as binary numbers: their blank value is zero bytes.
bool isBinaryType(const FieldDef& f);

// Parses the header and field descriptors. `fileSize` bounds the record count
// a damaged header may claim. Raises BadTable on any inconsistency.
TableHeader parseHeader(std::string_view bytes, uint64_t fileSize);

// Number of header bytes parseHeader needs to see: the 32-byte header first, then
// the length its bytes 8-9 give.
inline constexpr size_t kMinHeaderRead = dbf::kHeaderSize;

// The bytes of a header (header, descriptors, terminator, back-link), length headerLength.
std::string buildHeader(const TableHeader& header);

// The Windows code page that a header's code-page mark (byte 29) names: 437, 850,
// 1250, 1251 ... for the single-byte pages FoxPro marks; 1252 for 0 (no mark) and
// for marks of pages the engine does not convert (double-byte and unknown ones).
int codePageOfMark(uint8_t mark);
// The mark of a code page; nullopt for a page that has none.
std::optional<uint8_t> markOfCodePage(int codePage);

// Offset of record n (1-based) in the file.
inline uint64_t recordOffset(const TableHeader& h, uint32_t n) {
  return static_cast<uint64_t>(h.headerLength) + static_cast<uint64_t>(n - 1) * h.recordLength;
}

}  // namespace xb
