// Opening and creating tables, moving between records, reading and writing
// fields, memos and locks. The index side of writes is in TableIndex.cpp, the
// reading ahead of walks in tag order in TableAhead.cpp.
#include "Platform/XBase/Table.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/XBase/BlankTail.h"
#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/TableView.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

// Without trailing blanks and NULs.
std::string_view rtrimmed(std::string_view s) {
  const char* p = s.data();
  const auto blank = [p](size_t i) { return p[i] == ' ' || p[i] == '\0'; };
#if defined(__SSE2__)
  const auto blankBits = [p](size_t at) {
    const __m128i v = load16(p + at);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_setzero_si128()))));
  };
#else
  const auto blankBits = [](size_t) { return 0u; };
#endif
  return s.substr(0, lengthBeforeBlanks(s.size(), blank, blankBits));
}

std::string trimmed(std::string_view s) {
  std::string r(rtrimmed(s));
  const size_t start = r.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : r.substr(start);
}

// Fields stored as binary numbers, varbinary fields and the null flags are blank
// when zero; every other field is blank with blanks.
std::string blankRecordOf(const TableHeader& h) {
  std::string r(h.recordLength, ' ');
  std::vector<FieldDef> all = h.fields;
  if (h.nullFlags.length > 0) all.push_back(h.nullFlags);
  for (const FieldDef& f : all)
    if (isBinaryType(f) || f.type == 'Q')
      r.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.length), f.length, '\0');
  return r;
}

// Julian day number of 30 December 1899, day 0 of the runtime's dates.
constexpr double kJulianOf18991230 = 2415019;

// A date-time from "YYYYMMDD" or "YYYYMMDDhhmmss": its Julian day with the time as
// the fraction; 0 for ""; none for anything else.
std::optional<double> julianOfStamp(std::string_view s) {
  if (s.empty()) return 0.0;
  if (s.size() != 8 && s.size() != 14) return std::nullopt;
  const double day = julianOfDtos(s.substr(0, 8));
  if (day == 0) return std::nullopt;
  if (s.size() == 8) return day;
  int parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    const char a = s[8 + 2 * i], b = s[9 + 2 * i];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    parts[i] = (a - '0') * 10 + (b - '0');
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return day + (parts[0] * 3600 + parts[1] * 60 + parts[2]) / 86400.0;
}

// The date of the last update in the header: years since 1900, month, day.
void stampDate(std::string& header3) {
  const sys::LocalTime today = sys::toLocal(sys::clock().now());
  header3[0] = static_cast<char>(std::clamp(today.year - 1900, 0, 255));
  header3[1] = static_cast<char>(today.month);
  header3[2] = static_cast<char>(today.day);
}

}  // namespace

std::unique_ptr<Table> Table::open(const std::string& path, const OpenOptions& options) {
  std::unique_ptr<Table> t(new Table);
  t->options_ = options;
  t->dbf_ = File::openShared(path);
  const uint64_t size = t->dbf_.size();
  const std::string head = t->dbf_.readAt(0, dbf::kHeaderSize);
  if (head.size() < dbf::kHeaderSize) fail(err::BadTable, "Not a table: " + path);
  t->header_ = parseHeader(t->dbf_.readAt(0, le16(head.data() + 8)), size);
  const rt::CodePage* page = rt::CodePage::byNumber(codePageOfMark(t->header_.codePage));
  t->codePage_ = page ? page : &rt::CodePage::ansi();
  t->blankRecord_ = blankRecordOf(t->header_);

  if (t->header_.hasMemoFields()) {
    const std::string fptPath = companionPath(t->dbf_.path(), ".FPT");
    if (!fileExists(fptPath)) fail(err::BadMemo, "Memo file missing: " + fptPath);
    t->fpt_ = File::openShared(fptPath);
    parseMemoHeader(t->fpt_->readAt(0, fpt::kHeaderSize));
  }
  t->cdxPath_ = companionPath(t->dbf_.path(), ".CDX");
  if (fileExists(t->cdxPath_)) {
    t->cdx_ = File::openShared(t->cdxPath_);
    t->loadTags();
    t->repairInterrupted();
  }
  return t;
}

std::unique_ptr<Table> Table::create(const std::string& path, std::vector<FieldDef> fields,
                                     const CreateOptions& options) {
  TableHeader h;
  const bool vfp = options.format == TableFormat::VisualFoxPro;
  h.recordLength = layoutFields(fields, vfp, &h.nullFlags);
  h.fields = std::move(fields);
  const bool memo = h.hasMemoFields();
  const bool varchar = std::any_of(h.fields.begin(), h.fields.end(),
                                   [](const FieldDef& f) { return f.varBit >= 0 || f.type == 'W'; });
  const bool numbered =
      std::any_of(h.fields.begin(), h.fields.end(), [](const FieldDef& f) { return f.autoIncrement; });
  h.version = vfp ? (varchar ? dbf::kVisualFoxProVarchar : numbered ? dbf::kVisualFoxProAutoinc : dbf::kVisualFoxPro)
                  : memo ? dbf::kFoxPro2Memo : dbf::kDBase3;
  h.flags = memo ? dbf::kFlagHasMemo : 0;
  const std::optional<uint8_t> mark = markOfCodePage(options.codePage);
  if (!mark || !rt::CodePage::byNumber(options.codePage))
    fail(err::BadDefinition, "No table code page " + std::to_string(options.codePage));
  h.codePage = *mark;
  const size_t descriptors = h.fields.size() + (h.nullFlags.length > 0 ? 1 : 0);
  h.headerLength = static_cast<uint16_t>(dbf::kHeaderSize + descriptors * dbf::kDescriptorSize + 1 +
                                         (vfp ? dbf::kBacklinkSize : 0));
  std::string bytes = buildHeader(h);
  std::string date = bytes.substr(1, 3);
  stampDate(date);
  bytes.replace(1, 3, date);
  bytes += dbf::kEndOfFile;

  // A stale index or memo file of an earlier table of that name would not match.
  for (const char* ext : {".CDX", ".FPT"}) {
    const std::string old = companionPath(path, ext);
    if (fileExists(old)) sys::deleteFile(old);
  }
  {
    File f = File::create(path);
    f.writeAt(0, bytes);
  }
  if (memo) {
    MemoHeader mh;
    mh.blockSize = options.memoBlockSize == 0 ? fpt::kDefaultBlockSize : options.memoBlockSize;
    mh.nextFree = static_cast<uint32_t>((fpt::kHeaderSize + mh.blockSize - 1) / mh.blockSize);
    File f = File::create(companionPath(path, ".FPT"));
    f.writeAt(0, buildMemoHeader(mh));
  }
  return open(path, options.open);
}

Table::~Table() {
  try {
    flush();
  } catch (...) {
    // A destructor must not throw; close() is the way to see a failed write.
  }
  if (dbf_.isOpen() && (tableLocked_ || !lockedRecords_.empty())) {
    try {
      unlockRange(dbf_.fd(), lockpos::kTableStart, lockpos::kTableLength);
    } catch (...) {
    }
  }
}

void Table::close() {
  flush();
  unlock();
  dbf_.close();
  if (cdx_) cdx_->close();
  if (fpt_) fpt_->close();
  cdx_.reset();
  fpt_.reset();
  keptIndex_.reset();
  recNo_ = 0;
}

int Table::fieldIndex(std::string_view name) const {
  for (size_t i = 0; i < header_.fields.size(); ++i)
    if (rt::equalsNoCase(header_.fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

int Table::require(std::string_view name) const {
  const int i = fieldIndex(name);
  if (i < 0) fail(err::NoSuchField, "No field \"" + std::string(name) + "\"");
  return i;
}

void Table::requireRecord() const {
  if (recNo_ == 0) fail(err::NoRecord, "No current record");
}

uint32_t Table::recCount() const {
  const std::string b = dbf_.readAt(4, 4);
  if (b.size() < 4) return 0;
  const uint64_t size = dbf_.size();
  const uint64_t room = size > header_.headerLength ? (size - header_.headerLength) / header_.recordLength : 0;
  const uint32_t claimed = le32(b.data());
  return claimed > room ? static_cast<uint32_t>(room) : claimed;
}

std::string Table::readRecord(uint32_t n) const {
  return dbf_.readAt(recordOffset(header_, n), header_.recordLength);
}

bool Table::go(uint32_t n) {
  flush();
  if (!load(n)) return false;
  if (selected_ >= 0) {
    // Position in the selected order too, so that skip() continues from here
    // (a record that the tag's filter leaves out, or that the tag does not hold,
    // has no next one). The record's key leads down one path of the tree.
    openCursor();
    const std::optional<std::string> key = keyOf(tags_[static_cast<size_t>(selected_)], record_, n);
    startWalkCount(false);
    const std::optional<KeyEntry> at = key ? cursor_->seek(KeyEntry{*key, n}) : std::nullopt;
    ahead_.ended = !at || at->recNo != n || at->key != *key;
  }
  return true;
}

bool Table::load(uint32_t n, bool walking) {
  recNo_ = 0;
  view_ = {};
  held_ = kWhole;
  if (n < 1) return false;
  // Tables only grow while shared, so a record below the count last seen exists.
  if (n > header_.recordCount) header_.recordCount = recCount();
  if (n > header_.recordCount) return false;
  if (walking) {
    // In place when one block holds the whole record, else copied. A walk in
    // record order does not come back to a block it has left.
    const bool onward = selected_ < 0;
    const uint64_t at = recordOffset(header_, n);
    view_ = cache_.view(dbf_, at, header_.recordLength, onward);
    if (view_.empty() && !cache_.read(dbf_, at, header_.recordLength, record_, onward)) return false;
  } else {
    cache_.clear();
    std::string r = readRecord(n);
    if (r.size() < header_.recordLength) return false;
    record_ = std::move(r);
  }
  recNo_ = n;
  return true;
}

void Table::readWhole() const {
  if (held_ == kWhole) return;
  // The rest of a record shown in part: read afresh, whole.
  std::string r = readRecord(recNo_);
  if (r.size() < header_.recordLength) fail(err::NoRecord, "Record " + std::to_string(recNo_) + " is no longer in the file");
  record_ = std::move(r);
  view_ = {};
  held_ = kWhole;
}

bool Table::top() {
  flush();
  cache_.restart();
  readParts_ = 0;
  if (selected_ < 0) return load(1, true);
  openCursor();
  startWalkCount(true);  // before the first read, so that a change after it is seen
  const std::optional<KeyEntry> first = cursor_->first();
  if (first) ahead_.head = *first;
  else ahead_.ended = true;
  return settle();
}

bool Table::skip() {
  flush();
  if (recNo_ == 0) return false;
  if (selected_ < 0) return load(recNo_ + 1, true);
  if (!cursor_) openCursor();
  return settle();
}

bool Table::deleted() const {
  requireRecord();
  readParts_ |= kDeletionMark;
  if ((held_ & kDeletionMark) == 0) readWhole();
  return shown()[0] == dbf::kDeleted;
}

void Table::ownRecord() {
  readWhole();
  if (view_.empty()) return;
  record_.assign(shown());
  view_ = {};
}

std::string_view Table::rawField(int field) const {
  requireRecord();
  if (field < 0 || static_cast<size_t>(field) >= header_.fields.size()) fail(err::NoSuchField, "No such field");
  const uint64_t part = fieldBit(static_cast<size_t>(field));
  readParts_ |= part;
  if ((part & ~held_) != 0) readWhole();
  return fieldBytes(shown(), header_.fields[static_cast<size_t>(field)]);
}

std::string_view Table::fieldBytes(std::string_view record, const FieldDef& f) const {
  std::string_view raw = record.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.length));
  // A shorter varchar or varbinary value keeps its length in the field's last byte.
  if (f.varBit >= 0 && flagBit(record, f.varBit)) {
    const auto used = static_cast<uint8_t>(raw.back());
    raw = raw.substr(0, std::min<size_t>(used, raw.size() - 1));
  }
  return raw;
}

bool Table::flagBit(std::string_view record, int bit) const {
  if (bit < 0 || bit / 8 >= header_.nullFlags.length) return false;
  const auto byte = static_cast<uint8_t>(record[static_cast<size_t>(header_.nullFlags.offset + bit / 8)]);
  return (byte >> (bit % 8)) & 1;
}

void Table::setFlagBit(int bit, bool on) {
  if (bit < 0 || bit / 8 >= header_.nullFlags.length) return;
  char& byte = record_[static_cast<size_t>(header_.nullFlags.offset + bit / 8)];
  const auto mask = static_cast<uint8_t>(1u << (bit % 8));
  byte = static_cast<char>(on ? (static_cast<uint8_t>(byte) | mask) : (static_cast<uint8_t>(byte) & ~mask));
}

bool Table::isNull(int field) const {
  rawField(field);  // checks the record and the index
  return flagBit(shown(), header_.fields[static_cast<size_t>(field)].nullBit);
}

std::string Table::getText(int field) const {
  // Past what the read-ahead kept, a text field holds the blank record's blanks.
  if (const std::optional<std::string_view> kept = keptField(field); kept && header_.fields[static_cast<size_t>(field)].type == 'C')
    return textOf(header_.fields[static_cast<size_t>(field)], rtrimmed(*kept));
  const std::string_view raw = rawField(field);
  const FieldDef& f = header_.fields[static_cast<size_t>(field)];
  if (flagBit(shown(), header_.fields[static_cast<size_t>(field)].nullBit)) return {};
  switch (f.type) {
    case 'N': case 'F': case 'D': return trimmed(raw);
    case 'I': return std::to_string(static_cast<int32_t>(le32(raw.data())));
    case 'Y': case 'B': return rt::CStr(getValue(field));
    case 'T': {
      const double stamp = decodeField(f, raw).number;
      return stamp == 0 ? std::string() : dtos(stamp) + timeOfDay(stamp);
    }
    case 'L': return getLogical(field) ? "T" : (trimmed(raw).empty() ? "" : "F");
    case 'M':
      // A memo's text is read as stored: its trailing blanks and NULs are data.
      for (const auto& [pending, text] : pendingMemos_)
        if (pending == field) return textOf(f, text);
      return textOf(f, readMemo(raw));
    case 'G': case 'P': case 'W': case 'Q': fail(err::BadValue, "Field " + f.name + " holds bytes, not text");
    case 'V': return textOf(f, raw);  // a varchar value keeps its trailing blanks
    default: return textOf(f, rtrimmed(raw));
  }
}

rt::Variant Table::getValue(int field) const {
  const std::string_view raw = rawField(field);
  const FieldDef& f = header_.fields[static_cast<size_t>(field)];
  if (flagBit(shown(), header_.fields[static_cast<size_t>(field)].nullBit)) return rt::Variant::null();
  const Value v = decodeField(f, raw);
  switch (f.type) {
    case 'N': case 'F': case 'B': return v.number;
    case 'I': return static_cast<int32_t>(le32(raw.data()));
    case 'Y': return rt::Currency{static_cast<int64_t>(le64(raw.data()))};
    case 'D': case 'T':
      if (v.number == 0) return {};
      return rt::DateValue{v.number - kJulianOf18991230};
    case 'L': return v.logical;
    case 'G': case 'P': case 'W': case 'Q': return getBytes(field);
    default: return getText(field);
  }
}

std::string Table::getBytes(int field) const {
  const std::string_view raw = rawField(field);
  const FieldDef& f = header_.fields[static_cast<size_t>(field)];
  if (isMemoType(f.type)) {
    for (const auto& [pending, bytes] : pendingMemos_)
      if (pending == field) return bytes;
    return readMemo(raw);
  }
  if (f.type == 'Q' || f.type == 'C') return std::string(raw);
  fail(err::BadValue, "Field " + f.name + " does not hold bytes");
}

double Table::getNumber(int field) const {
  // Past what the read-ahead kept, a number field holds the blank record's blanks.
  if (const std::optional<std::string_view> kept = keptField(field)) {
    const FieldDef& f = header_.fields[static_cast<size_t>(field)];
    if (f.type == 'N' || f.type == 'F') return decodeNumber(f, *kept);
  }
  const std::string_view raw = rawField(field);
  const FieldDef& f = header_.fields[static_cast<size_t>(field)];
  if (flagBit(shown(), header_.fields[static_cast<size_t>(field)].nullBit)) return 0;
  if (f.type == 'C' || f.type == 'V' || f.type == 'M') return parseNumber(f.type == 'M' ? readMemo(raw) : std::string(raw));
  return decodeNumber(f, raw);
}

int64_t Table::getInteger(int field) const {
  const double d = std::trunc(getNumber(field));
  if (!(d >= -9.2e18 && d <= 9.2e18)) rt::raise(rt::err::Overflow, kSource);
  return static_cast<int64_t>(d);
}

bool Table::getLogical(int field) const {
  const std::string_view raw = rawField(field);  // checks the index first
  if (flagBit(shown(), header_.fields[static_cast<size_t>(field)].nullBit)) return false;
  const Value v = decodeField(header_.fields[static_cast<size_t>(field)], raw);
  return v.kind == Value::Kind::Logical ? v.logical : v.number != 0;
}

std::string Table::getDate(int field) const {
  const std::string_view raw = rawField(field);
  const FieldDef& f = header_.fields[static_cast<size_t>(field)];
  if (flagBit(shown(), header_.fields[static_cast<size_t>(field)].nullBit)) return {};
  if (f.type == 'T') return std::string(rtrimmed(dtos(decodeField(f, raw).number)));
  return std::string(rtrimmed(dtos(julianOfDtos(raw))));
}

void Table::markChanged() {
  requireRecord();
  requireUsableTags();
  ownRecord();
  if (!appending_ && options_.lockEnforce && !holdsLock(recNo_))
    fail(err::NotLocked, "Record " + std::to_string(recNo_) + " is not locked");
  if (!dbf_.writable()) fail(err::ReadOnly, "Table opened for reading only: " + dbf_.path());
  changed_ = true;
}

const FieldDef& Table::beginWrite(int field) {
  rawField(field);
  const FieldDef& f = header_.fields[static_cast<size_t>(field)];
  // Bytes of a type the engine does not know are kept as they are: writing text
  // over them could leave a value no reader makes sense of.
  if (!isKnownType(f.type)) fail(err::BadValue, "Field " + f.name + " has a type the engine does not write");
  if (f.autoIncrement) fail(err::BadValue, "Field " + f.name + " is numbered by the table and cannot be changed");
  markChanged();
  return f;
}

void Table::putRaw(int field, std::string_view bytes) {
  const FieldDef& f = header_.fields[static_cast<size_t>(field)];
  std::string b(bytes.substr(0, static_cast<size_t>(f.length)));
  if (f.varBit >= 0) {
    // A varchar or varbinary value shorter than the field keeps its length in the last byte.
    const bool shorter = b.size() < static_cast<size_t>(f.length);
    const size_t used = b.size();
    b.resize(static_cast<size_t>(f.length), '\0');
    if (shorter) b.back() = static_cast<char>(used);
    setFlagBit(f.varBit, shorter);
  } else {
    b.resize(static_cast<size_t>(f.length), isBinaryType(f) ? '\0' : ' ');
  }
  record_.replace(static_cast<size_t>(f.offset), b.size(), b);
  setFlagBit(f.nullBit, false);
}

// Texts are stored in the table's code page; a binary field's bytes are not
// converted, and cross the API as Windows-1252.
std::string Table::textOf(const FieldDef& f, std::string_view stored) const {
  return (f.binary ? rt::CodePage::ansi() : *codePage_).toUtf8(stored);
}

std::string Table::storedText(const FieldDef& f, std::string_view utf8) const {
  return (f.binary ? rt::CodePage::ansi() : *codePage_).fromUtf8(utf8);
}

ExprContext Table::exprContext() const { return ExprContext{tableAlias(path()), codePage_}; }

void Table::putMemo(int field, std::string ansi) {
  if (!fpt_) fail(err::BadMemo, "Table has no memo file");
  std::erase_if(pendingMemos_, [field](const auto& m) { return m.first == field; });
  pendingMemos_.emplace_back(field, std::move(ansi));
  setFlagBit(header_.fields[static_cast<size_t>(field)].nullBit, false);
}

void Table::setText(int field, std::string_view utf8) {
  const FieldDef& f = beginWrite(field);
  switch (f.type) {
    case 'N': case 'F':
      if (trimmed(utf8).empty()) putRaw(field, "");
      else setNumber(field, parseNumber(utf8));
      return;
    case 'I': case 'Y': case 'B': {
      const std::string text = trimmed(utf8);
      if (text.empty()) return setNumber(field, 0);
      if (!rt::isNumeric(rt::Variant(text))) fail(err::BadValue, "Not a number for field " + f.name + ": " + text);
      return setNumber(field, rt::Val(text));
    }
    case 'D': case 'T': setDate(field, trimmed(utf8)); return;
    case 'L': {
      const char c = utf8.empty() ? ' ' : utf8[0];
      putRaw(field, (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? "T" : c == ' ' ? " " : "F");
      return;
    }
    case 'M': putMemo(field, storedText(f, utf8)); return;
    case 'G': case 'P': case 'W': case 'Q': fail(err::BadValue, "Field " + f.name + " holds bytes, not text");
    default: putRaw(field, storedText(f, utf8));
  }
}

void Table::setBytes(int field, std::string_view bytes) {
  const FieldDef& f = beginWrite(field);
  if (isBytesMemoType(f.type) || (f.type == 'M' && f.binary)) return putMemo(field, std::string(bytes));
  if (f.type == 'Q' || (f.type == 'C' && f.binary)) return putRaw(field, bytes);
  fail(err::BadValue, "Field " + f.name + " does not hold bytes");
}

void Table::setNull(int field) {
  const FieldDef& f = beginWrite(field);
  if (f.nullBit < 0) fail(err::BadValue, "Field " + f.name + " cannot be null");
  std::erase_if(pendingMemos_, [field](const auto& m) { return m.first == field; });
  putRaw(field, "");
  setFlagBit(f.nullBit, true);
}

void Table::setNumber(int field, double value) {
  const FieldDef& f = beginWrite(field);
  std::string b(8, '\0');
  switch (f.type) {
    case 'I':
      if (!(value >= INT32_MIN && value <= INT32_MAX)) fail(err::BadValue, "Value does not fit field " + f.name);
      putLe32(b.data(), static_cast<uint32_t>(static_cast<int32_t>(std::round(value))));
      return putRaw(field, b.substr(0, 4));
    case 'Y': {
      const double scaled = std::round(value * 10000);
      if (!(scaled >= -9.2e18 && scaled <= 9.2e18)) fail(err::BadValue, "Value does not fit field " + f.name);
      putLe64(b.data(), static_cast<uint64_t>(static_cast<int64_t>(scaled)));
      return putRaw(field, b);
    }
    case 'B':
      if (!std::isfinite(value)) fail(err::BadValue, "Value does not fit field " + f.name);
      putLe64(b.data(), std::bit_cast<uint64_t>(value));
      return putRaw(field, b);
    case 'N': case 'F': {
      const auto text = formatNumber(value, f.length, f.decimals);
      if (!text) fail(err::BadValue, "Value does not fit field " + f.name);
      return putRaw(field, *text);
    }
    default: fail(err::BadValue, "Field " + f.name + " does not hold a number");
  }
}

void Table::setLogical(int field, bool value) {
  if (beginWrite(field).type != 'L') fail(err::BadValue, "Not a logical field");
  putRaw(field, value ? "T" : "F");
}

void Table::setDate(int field, std::string_view d) {
  const FieldDef& f = beginWrite(field);
  if (f.type == 'T') {
    const std::optional<double> stamp = julianOfStamp(d);
    if (!stamp) fail(err::BadValue, "Invalid date-time \"" + std::string(d) + "\"");
    std::string b(8, '\0');
    const double day = std::floor(*stamp);
    putLe32(b.data(), static_cast<uint32_t>(day));
    putLe32(b.data() + 4, static_cast<uint32_t>(std::llround((*stamp - day) * 86400000.0)));
    return putRaw(field, b);
  }
  if (f.type != 'D') fail(err::BadValue, "Not a date field");
  if (!d.empty() && julianOfDtos(d) == 0) fail(err::BadValue, "Invalid date \"" + std::string(d) + "\"");
  putRaw(field, d);
}

void Table::blank() {
  markChanged();
  const std::string old = record_;
  pendingMemos_.clear();
  record_ = blankRecord_;
  record_[0] = old[0];
  // Fields the engine does not write, and numbers the table gave, stay.
  for (const FieldDef& f : header_.fields)
    if (!isKnownType(f.type) || f.autoIncrement)
      record_.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.length), old, static_cast<size_t>(f.offset),
                      static_cast<size_t>(f.length));
}

void Table::setDeleted(bool deleted) {
  markChanged();
  record_[0] = deleted ? dbf::kDeleted : dbf::kLive;
}

void Table::append() {
  flush();
  if (!dbf_.writable()) fail(err::ReadOnly, "Table opened for reading only: " + dbf_.path());
  requireUsableTags();
  view_ = {};
  record_ = blankRecord_;
  header_.recordCount = recCount();
  recNo_ = header_.recordCount + 1;
  appending_ = true;
  changed_ = true;
}

void Table::flush() {
  if (!changed_ || !dbf_.isOpen()) return;
  if (appending_) commitAppend();
  else commitChange();
  // After the write's locks are released: the cursor reads the index under a
  // shared lock of its own, which on the same open file would replace the write's.
  staleAhead();
}

// A write of a record is whole or not at all. Everything that can refuse it (the
// keys of every tag, the index's nodes, the memo blocks' numbers) is settled before
// the first byte is written; then the table header is marked, the memo blocks,
// the record and the index pages are written, and the mark goes (with the record
// count of an append) last. A write that fails puts back every byte it wrote in
// the three files and the change is dropped; a process that ends part way leaves
// the mark, and the next write or open builds the index again from the records.
void Table::commitChange() {
  const uint32_t n = recNo_;
  std::optional<ScopedLock> recordLock;
  if (!holdsLock(n)) {
    if (options_.lockEnforce) fail(err::NotLocked, "Record " + std::to_string(n) + " is not locked");
    recordLock.emplace(dbf_.fd(), lockpos::record(n), 1, dbf_.writable(), options_.lockRetry, "The record");
  }
  const auto indexLock = lockIndex();
  std::optional<ScopedLock> memoLock;
  std::optional<MemoWrite> memos;
  std::shared_ptr<WriteJournal> journal;
  try {
    const std::string old = readRecord(n);
    const IndexChange index = planIndex(n, &old, record_);
    journal = index.journal;
    if (cdx_) journal->write(dbf_, kUnfinishedAt, std::string(1, kUnfinished));
    memos = writeMemos(memoLock);
    journal->write(dbf_, recordOffset(header_, n), record_);
    applyIndex(index);
    if (cdx_) journal->write(dbf_, kUnfinishedAt, std::string(1, '\0'));
    keepIndexBlocks(index);
  } catch (...) {
    keptIndex_.reset();
    if (journal) journal->rollback();
    if (memos) undoMemos(*memos);
    dropChange();
    throw;
  }
  cache_.update(recordOffset(header_, n), record_);
  pendingMemos_.clear();
  changed_ = false;
}

void Table::commitAppend() {
  // The header lock makes appends of several writers take distinct record numbers.
  std::optional<ScopedLock> headerLock;
  if (!tableLocked_)
    headerLock.emplace(dbf_.fd(), lockpos::kHeader, 1, dbf_.writable(), options_.lockRetry, "The table");
  const auto indexLock = lockIndex();
  const uint32_t n = recCount() + 1;
  std::optional<ScopedLock> memoLock;
  std::optional<MemoWrite> memos;
  std::shared_ptr<WriteJournal> journal;
  try {
    const auto numbered = numberAppend();
    const IndexChange index = planIndex(n, nullptr, record_);
    journal = index.journal;
    if (cdx_) journal->write(dbf_, kUnfinishedAt, std::string(1, kUnfinished));
    memos = writeMemos(memoLock);
    // The next values move on before the record is written; a failed write puts
    // them back with everything else, so no number is ever given twice.
    for (const auto& [at, old] : numbered) {
      std::string next = old.substr(0, 4);
      putLe32(next.data(), le32(old.data()) + static_cast<uint8_t>(old[4]));
      journal->write(dbf_, at, next);
    }
    journal->write(dbf_, recordOffset(header_, n), record_ + dbf::kEndOfFile);
    applyIndex(index);
    // The date of the update, the new count and the mark's end in one write.
    std::string head = dbf_.readAt(1, kUnfinishedAt);
    head.resize(kUnfinishedAt, '\0');
    std::string date = head.substr(0, 3);
    stampDate(date);
    head.replace(0, 3, date);
    putLe32(head.data() + 3, n);
    if (cdx_) head.back() = '\0';
    journal->write(dbf_, 1, head);
    keepIndexBlocks(index);
  } catch (...) {
    keptIndex_.reset();
    if (journal) journal->rollback();
    if (memos) undoMemos(*memos);
    dropChange();
    throw;
  }
  cache_.update(recordOffset(header_, n), record_ + dbf::kEndOfFile);
  pendingMemos_.clear();
  header_.recordCount = n;
  recNo_ = n;
  appending_ = false;
  changed_ = false;
}

std::vector<std::pair<uint64_t, std::string>> Table::numberAppend() {
  std::vector<std::pair<uint64_t, std::string>> old;
  for (const FieldDef& f : header_.fields) {
    if (!f.autoIncrement || f.descriptor < 0) continue;
    // Read afresh under the header lock: other writers number their appends too.
    const uint64_t at = dbf::kHeaderSize + static_cast<uint64_t>(f.descriptor) * dbf::kDescriptorSize + dbf::kAutoNextAt;
    std::string bytes = dbf_.readAt(at, 5);
    if (bytes.size() < 5) fail(err::BadTable, "Table header cut short: " + dbf_.path());
    const uint32_t next = le32(bytes.data());
    if (next > static_cast<uint32_t>(INT32_MAX))
      fail(err::BadValue, "Field " + f.name + " has no numbers left (next value " + std::to_string(next) + ")");
    putLe32(record_.data() + f.offset, next);
    old.emplace_back(at, std::move(bytes));
  }
  return old;
}

void Table::dropChange() {
  pendingMemos_.clear();
  changed_ = false;
  view_ = {};
  if (appending_) {
    appending_ = false;
    recNo_ = 0;  // the record was never added
    return;
  }
  // The record as the file holds it.
  try {
    if (!load(recNo_)) recNo_ = 0;
  } catch (...) {
    recNo_ = 0;
  }
}

bool Table::lockRecord(uint32_t n) {
  ownRecord();
  cache_.clear();  // what others wrote before the lock is read afresh
  staleAhead();
  if (holdsLock(n)) return true;
  if (!lockRange(dbf_.fd(), lockpos::record(n), 1, dbf_.writable(), options_.lockRetry)) return false;
  lockedRecords_.insert(n);
  return true;
}

bool Table::lockAll() {
  ownRecord();
  cache_.clear();
  staleAhead();
  if (tableLocked_) return true;
  if (!lockRange(dbf_.fd(), lockpos::kTableStart, lockpos::kTableLength, dbf_.writable(), options_.lockRetry))
    return false;
  tableLocked_ = true;
  return true;
}

void Table::unlock() {
  flush();
  if (tableLocked_ || !lockedRecords_.empty()) unlockRange(dbf_.fd(), lockpos::kTableStart, lockpos::kTableLength);
  tableLocked_ = false;
  lockedRecords_.clear();
}

// Memo field bytes hold a block number: four binary bytes in Visual FoxPro
// tables, else digits padded with blanks. A number that no block can have is damage.
std::string Table::readMemo(std::string_view raw) const {
  uint64_t block = 0;
  if (raw.size() == 4) {
    block = le32(raw.data());
  } else {
    const double number = parseNumber(raw);
    if (!(number >= 0 && number <= 0xFFFFFFFFu) || number != std::trunc(number))
      fail(err::BadMemo, "Invalid memo block number in the table");
    block = static_cast<uint64_t>(number);
  }
  if (block == 0 || !fpt_) return {};
  const MemoHeader h = parseMemoHeader(fpt_->readAt(0, fpt::kHeaderSize));
  const uint64_t at = block * h.blockSize;
  const uint64_t size = fpt_->size();
  if (at + fpt::kBlockHeaderSize > size) fail(err::BadMemo, "Memo block beyond the end of the file");
  const uint32_t length = memoLength(fpt_->readAt(at, fpt::kBlockHeaderSize), size - at - fpt::kBlockHeaderSize);
  return fpt_->readAt(at + fpt::kBlockHeaderSize, length);
}

// The bytes of a memo field that points at `block` (0: no memo); raises BadValue
// when the field is too narrow to hold the number.
std::string Table::memoField(const FieldDef& f, uint64_t block) const {
  if (f.length == 4) {
    std::string b(4, '\0');
    putLe32(b.data(), static_cast<uint32_t>(block));
    return b;
  }
  if (block == 0) return std::string(static_cast<size_t>(f.length), ' ');
  const auto text = formatNumber(static_cast<double>(block), f.length, 0);
  if (!text) fail(err::BadValue, "Memo field " + f.name + " is too narrow for block " + std::to_string(block));
  return *text;
}

std::optional<Table::MemoWrite> Table::writeMemos(std::optional<ScopedLock>& lock) {
  if (pendingMemos_.empty()) return std::nullopt;
  if (!fpt_) fail(err::BadMemo, "Table has no memo file");
  lock.emplace(fpt_->fd(), lockpos::kHeader, 1, fpt_->writable(), options_.lockRetry, "The memo file");
  MemoWrite undo;
  undo.oldHead = fpt_->readAt(0, fpt::kHeaderSize);
  undo.oldSize = fpt_->size();
  MemoHeader h = parseMemoHeader(undo.oldHead);
  // Every block number and field is checked before the first byte is written.
  std::string record = record_;
  std::vector<std::pair<uint64_t, std::string>> blocks;
  uint64_t next = h.nextFree;
  for (const auto& [field, text] : pendingMemos_) {
    const FieldDef& f = header_.fields[static_cast<size_t>(field)];
    uint64_t block = 0;
    if (!text.empty()) {
      block = next;
      blocks.emplace_back(block, buildMemoBlocks(text, h.blockSize));
      next += blocks.back().second.size() / h.blockSize;
      if (next > 0xFFFFFFFFu) fail(err::BadMemo, "Memo file full: block numbers beyond 32 bits");
    }
    record.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.length), memoField(f, block));
  }
  if (blocks.empty()) {
    record_ = std::move(record);
    return std::nullopt;
  }
  try {
    for (const auto& [block, bytes] : blocks) fpt_->writeAt(block * h.blockSize, bytes);
    h.nextFree = static_cast<uint32_t>(next);
    fpt_->writeAt(0, buildMemoHeader(h).substr(0, 8));
  } catch (...) {
    undoMemos(undo);
    throw;
  }
  record_ = std::move(record);
  return undo;
}

void Table::undoMemos(const MemoWrite& undo) {
  // Best effort: the blocks written lie past the old end, so cutting them off and
  // restoring the header leaves the file as it was.
  try {
    fpt_->putBack(0, undo.oldHead.substr(0, 8));
    fpt_->cutBack(undo.oldSize);
  } catch (...) {
  }
}

Value Table::evaluate(const Expression& e) const {
  requireRecord();
  // An expression may read any field: a walk reads the whole of the coming records.
  readParts_ = kWhole;
  return e.evaluate(TableView(*this, current(), recNo_));
}

}  // namespace xb
