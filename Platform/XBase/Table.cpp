// Opening and creating tables, moving between records, reading and writing
// fields, memos and locks. The index side of writes is in TableIndex.cpp.
#include "Platform/XBase/Table.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/ShortCopy.h"
#include "Platform/XBase/TableView.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

// How many of the first `n` bytes of `run` to keep so that only bytes of which
// `blank(i)` holds follow; 16 bytes a step where the processor compares so many at
// once, as most of a padded field's tail is blank. `blankBits(at)` gives the
// 16 bytes from `at` as bits, set where the byte is blank.
template <typename Blank, typename BlankBits>
size_t lengthBeforeBlanks(size_t n, Blank blank, BlankBits blankBits) {
#if defined(__SSE2__)
  for (; n >= 32; n -= 32) {
    const unsigned high = blankBits(n - 16), low = blankBits(n - 32);
    if ((high & low) != 0xFFFF) {
      if (high != 0xFFFF) return n - static_cast<size_t>(std::countl_zero(static_cast<uint16_t>(~high)));
      return n - 16 - static_cast<size_t>(std::countl_zero(static_cast<uint16_t>(~low)));
    }
  }
  if (n >= 16) {
    if (const unsigned bits = blankBits(n - 16); bits != 0xFFFF)
      return n - static_cast<size_t>(std::countl_zero(static_cast<uint16_t>(~bits)));
    n -= 16;
  }
#else
  (void)blankBits;
#endif
  while (n > 0 && blank(n - 1)) --n;
  return n;
}

#if defined(__SSE2__)
inline __m128i load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
#endif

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

// Memory of the records a walk in tag order reads ahead, and of one read of them:
// records near each other in the file are read together, up to kAheadRead bytes,
// when the bytes between them cost less to read than another system call.
constexpr size_t kAheadBytes = 10 * 1024 * 1024;
// The first round after a start is short: it learns which fields the caller reads.
// After a write or a lock the walk starts again shorter still, and grows, so that
// a caller who locks or writes every record does not read many records ahead each time.
constexpr size_t kFirstRound = 64;
constexpr size_t kRestartRound = 4;
constexpr size_t kAheadRead = 512 * 1024;
constexpr size_t kAheadGap = 32 * 1024;
// How many entries on a walk asks early for an entry's bytes read ahead.
constexpr size_t kPrefetch = 8;
// A round reads on as many threads as there are processors, up to kKeepThreads,
// when it has at least kKeepThreadsFrom bytes to read: copying a file's bytes out
// of the system's cache goes about twice as fast on two processors as on one.
constexpr size_t kKeepThreads = 4;
constexpr size_t kKeepThreadsFrom = 8 * 1024 * 1024;

size_t keepThreads(size_t bytes) {
  if (bytes < kKeepThreadsFrom) return 1;
  // The processors this process may run on (fewer than the machine has in a
  // container or under an affinity mask).
  static const size_t processors = [] {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
    return static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency()));
  }();
  return std::min(processors, kKeepThreads);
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

bool Table::settle() {
  // Shows the next entry read ahead, passing over entries that name no record.
  for (;;) {
    if (ahead_.pos >= ahead_.shown && !readAhead()) {
      recNo_ = 0;
      view_ = {};
      ahead_.pending = nullptr;
      held_ = kWhole;
      return false;
    }
    const size_t i = ahead_.pos++;
    if (ahead_.at[i] == kNotRead) continue;
    Ahead& a = ahead_;
    if (a.record.size() != header_.recordLength) {
      a.record = blankRecord_;
      a.filled.assign(a.runs.size(), 0);
    }
    // The entries lie in file order: ask early for those a few steps on.
    if (i + kPrefetch < a.shown && a.at[i + kPrefetch] != kNotRead) {
      const char* later = a.bytes.get() + a.at[i + kPrefetch];
      __builtin_prefetch(later);
      __builtin_prefetch(later + 64);
    }
    // The record is built when something reads it whole; the fields a walk reads
    // most are read from the runs as they were kept.
    const char* kept = a.bytes.get() + a.at[i];
    a.pending = kept;
    for (size_t r = 0; r < a.runs.size(); ++r) {
      const size_t n = le16(kept);
      a.runBytes[r] = {kept + 2, n};
      kept += 2 + n;
    }
    view_ = a.record;
    held_ = ahead_.mask;
    recNo_ = ahead_.records[i];
    return true;
  }
}

void Table::buildShown() const {
  Ahead& a = ahead_;
  const char* kept = a.pending;
  a.pending = nullptr;
  if (view_.data() != a.record.data()) return;  // another record is shown now
  // The runs of the record this buffer held last differ from the blank record only
  // up to what that record kept, so only that much is blanked again.
  for (size_t r = 0; r < a.runs.size(); ++r) {
    const size_t offset = a.runs[r].offset, n = le16(kept);
    char* to = a.record.data() + offset;
    copyShort(to, kept + 2, n);
    if (a.filled[r] > n) copyShort(to + n, blankRecord_.data() + offset + n, a.filled[r] - n);
    a.filled[r] = n;
    kept += 2 + n;
  }
}

std::optional<std::string_view> Table::keptField(int field) const {
  const Ahead& a = ahead_;
  if (view_.empty() || view_.data() != a.record.data() || field < 0 || static_cast<size_t>(field) >= a.fieldRun.size())
    return std::nullopt;
  const int r = a.fieldRun[static_cast<size_t>(field)];
  const FieldDef& f = header_.fields[static_cast<size_t>(field)];
  if (r < 0 || f.nullBit >= 0 || f.varBit >= 0) return std::nullopt;
  readParts_ |= fieldBit(static_cast<size_t>(field));
  if (a.pending) return a.runBytes[static_cast<size_t>(r)];
  return std::string_view(a.record).substr(a.runs[static_cast<size_t>(r)].offset, a.filled[static_cast<size_t>(r)]);
}

void Table::resetAhead() {
  shown();  // the record shown outlives the entries read ahead
  ahead_.records.clear();
  ahead_.keys.clear();
  ahead_.at.clear();
  ahead_.shown = 0;
  ahead_.pos = 0;
  ahead_.next = kFirstRound;
  ahead_.head.reset();
  ahead_.ended = false;
}

void Table::staleAhead() {
  if (!cursor_) return;
  Ahead& a = ahead_;
  if (a.pos > 0 && a.pos <= a.shown) {
    // On an entry read ahead: the walk goes on after it.
    const size_t length = cursor_->keyLength(), i = a.pos - 1;
    cursor_->resumeAfter(KeyEntry{a.keys.substr(i * length, length), a.records[i]});
    resetAhead();
    a.next = kRestartRound;
  } else if (!a.head && a.records.empty()) {
    cursor_->resumeAfter(std::nullopt);  // after go(): from the entry it found
  }
}

namespace {

// How many bytes of `run` to keep: up to its last byte that differs from the blank
// record's (`blank`).
size_t keptLength(const char* run, const char* blank, size_t length) {
  const auto same = [run, blank](size_t i) { return run[i] == blank[i]; };
#if defined(__SSE2__)
  const auto sameBits = [run, blank](size_t at) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(run + at), load16(blank + at))));
  };
#else
  const auto sameBits = [](size_t) { return 0u; };
#endif
  return lengthBeforeBlanks(length, same, sameBits);
}

// Sorts `values` by their high 32 bits, keeping the order of equal ones: a radix
// sort in as many 11-bit passes as the largest value needs, in linear time.
void sortByHighHalf(std::vector<uint64_t>& values, std::vector<uint64_t>& scratch) {
  uint64_t highest = 0;
  for (const uint64_t v : values) highest = std::max(highest, v >> 32);
  scratch.resize(values.size());
  constexpr int kBits = 11;
  for (int shift = 32; shift < 64 && (highest >> (shift - 32)) != 0; shift += kBits) {
    size_t counts[(1 << kBits) + 1] = {};
    for (const uint64_t v : values) ++counts[((v >> shift) & ((1 << kBits) - 1)) + 1];
    for (size_t d = 1; d <= (1 << kBits); ++d) counts[d] += counts[d - 1];
    for (const uint64_t v : values) scratch[counts[(v >> shift) & ((1 << kBits) - 1)]++] = v;
    values.swap(scratch);
  }
}

}  // namespace

// Reading a whole table for a round that may take all its records: each record's
// runs are kept in file order, on threads of their own, while the walk reads the
// tag; the walk then helps with what is left. A round that takes all of a large
// table reads every record anyway, and this way reading the tag costs no time of
// its own. The records are read in chunks taken in turn; each chunk's kept bytes
// are placed at once after those before them.
struct Table::WholeRead {
  size_t records = 0;     // the table's, when the round began
  size_t perChunk = 0;    // records a chunk reads
  size_t chunks = 0;
  size_t room = 0;        // bytes the kept runs may take
  std::vector<uint32_t> slotOf;  // each record's kept runs in the round's memory; kNotRead: not kept
  std::atomic<size_t> nextChunk{0};
  std::atomic<size_t> used{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  std::vector<std::exception_ptr> errors;     // a worker each
  std::vector<std::vector<uint64_t>> sums;    // bytes kept of each run, a worker each

  void join() {
    stop = true;
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }
  ~WholeRead() { join(); }
};

std::unique_ptr<Table::WholeRead> Table::startWholeRead(size_t take, size_t slot, size_t perEntry, size_t expected) {
  const size_t length = header_.recordLength;
  header_.recordCount = recCount();
  const size_t records = header_.recordCount;
  const size_t workers = keepThreads(records * length);
  // Only for a round that may take every record of a large table, with another
  // processor to read on, and with room for every record at the size a record is
  // expected to keep.
  if (workers < 2 || take < records || records == 0 || length == 0) return nullptr;
  const size_t entries = records * (perEntry + sizeof(uint32_t));
  if (entries >= kAheadBytes) return nullptr;
  const size_t room = kAheadBytes - entries;
  if (room < records * (expected + expected / 4) || room < slot) return nullptr;

  auto w = std::make_unique<WholeRead>();
  w->records = records;
  w->perChunk = std::max<size_t>(1, kAheadRead / length);
  w->chunks = (records + w->perChunk - 1) / w->perChunk;
  w->room = room;
  w->slotOf.assign(records, kNotRead);
  w->errors.resize(workers);
  w->sums.assign(workers, std::vector<uint64_t>(ahead_.runs.size(), 0));
  if (ahead_.capacity < room) {
    ahead_.bytes.reset();  // before the new one, so that the two are never held at once
    ahead_.bytes.reset(new char[room]);  // not cleared: only what is written is read
    ahead_.capacity = room;
  }
  if (aheadBuffers_.size() < workers) aheadBuffers_.resize(workers);
  // Worker 0 is the walk's own thread, once it has read the tag.
  for (size_t k = 1; k < workers; ++k) {
    try {
      w->threads.emplace_back([this, &w = *w, k] { keepWhole(w, k); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the walk reads the rest itself
    }
  }
  return w;
}

void Table::keepWhole(WholeRead& w, size_t worker) {
  try {
    const Ahead& a = ahead_;
    const size_t length = header_.recordLength, runs = a.runs.size();
    std::string& buffer = aheadBuffers_[worker];
    buffer.resize(w.perChunk * length);
    std::vector<uint16_t> kept(w.perChunk * runs);
    uint64_t* const sums = w.sums[worker].data();
    const char* const blank = blankRecord_.data();
    while (!w.stop.load(std::memory_order_relaxed)) {
      const size_t chunk = w.nextChunk.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= w.chunks) return;
      const size_t first = chunk * w.perChunk;  // records from 0
      const size_t count = std::min(w.perChunk, w.records - first);
      const size_t got = dbf_.readInto(recordOffset(header_, static_cast<uint32_t>(first + 1)), buffer.data(), count * length);
      const size_t whole = got / length;  // records a process that cut the file short left
      // What each run keeps, then room for all of them at once.
      size_t total = 0;
      for (size_t i = 0; i < whole; ++i) {
        const char* record = buffer.data() + i * length;
        for (size_t r = 0; r < runs; ++r) {
          const size_t offset = a.runs[r].offset;
          const size_t n = keptLength(record + offset, blank + offset, a.runs[r].length);
          kept[i * runs + r] = static_cast<uint16_t>(n);
          total += 2 + n;
        }
      }
      const size_t base = w.used.fetch_add(total, std::memory_order_relaxed);
      if (base + total > w.room) {
        w.stop = true;  // full: the records not kept end the round where the walk meets them
        return;
      }
      char* to = a.bytes.get() + base;
      for (size_t i = 0; i < whole; ++i) {
        w.slotOf[first + i] = static_cast<uint32_t>(to - a.bytes.get());
        const char* record = buffer.data() + i * length;
        for (size_t r = 0; r < runs; ++r) {
          const size_t n = kept[i * runs + r];
          to[0] = static_cast<char>(n & 0xff);
          to[1] = static_cast<char>(n >> 8);
          copyShort(to + 2, record + a.runs[r].offset, n);
          to += 2 + n;
          sums[r] += n;
        }
      }
    }
  } catch (...) {
    w.errors[worker] = std::current_exception();
    w.stop = true;
  }
}

bool Table::finishWholeRead(WholeRead& w, std::vector<uint64_t>& keptSum, size_t& kept) {
  Ahead& a = ahead_;
  const size_t count = a.records.size();
  // A tag that holds much fewer records than the table is read as any other.
  if (count < w.records / 2) return false;
  keepWhole(w, 0);
  w.join();
  for (const std::exception_ptr& e : w.errors)
    if (e) std::rethrow_exception(e);
  // Each entry's record, up to the first one not kept: past the records there were
  // when the round began, or not read for want of room or because the file was cut
  // short. That one and those after it lead the next round.
  a.at.assign(count, kNotRead);
  size_t cut = count;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t no = a.records[i];
    if (no < 1) continue;  // names no record
    if (no > w.records || w.slotOf[no - 1] == kNotRead) {
      cut = i;
      break;
    }
    a.at[i] = w.slotOf[no - 1];
  }
  if (cut == 0) return false;
  a.shown = cut;
  std::fill(keptSum.begin(), keptSum.end(), 0);
  for (const std::vector<uint64_t>& sums : w.sums)
    for (size_t r = 0; r < keptSum.size(); ++r) keptSum[r] += sums[r];
  kept = w.records - static_cast<size_t>(std::count(w.slotOf.begin(), w.slotOf.end(), kNotRead));
  return true;
}

bool Table::readAhead() {
  shown();  // the record shown outlives the entries read ahead
  Ahead& a = ahead_;
  const size_t keyLength = cursor_->keyLength();
  const size_t length = header_.recordLength;

  // The parts the caller has read so far (whole records while it has read none),
  // as runs of the record: its fields, with the null flags for those that have
  // them, and the deletion mark.
  a.mask = readParts_ == 0 ? kWhole : readParts_;
  a.runs.clear();
  a.record.clear();  // blanked afresh for the new runs
  size_t slot = 0;      // the most an entry keeps
  size_t expected = 0;  // what an entry is expected to keep, from the rounds before
  const auto addRun = [&](size_t offset, size_t bytes, std::optional<size_t> field) {
    for (const Ahead::Run& r : a.runs)
      if (r.offset == offset) return;
    a.runs.push_back({offset, bytes, field});
    slot += 2 + bytes;
    const bool known = field && *field < a.fieldKept.size() && a.fieldKept[*field] >= 0;
    expected += 2 + (known ? std::min(bytes, static_cast<size_t>(a.fieldKept[*field]) + 1) : bytes);
  };
  if ((a.mask & kDeletionMark) != 0) addRun(0, std::min<size_t>(1, length), std::nullopt);
  for (size_t f = 0; f < header_.fields.size(); ++f) {
    const FieldDef& d = header_.fields[f];
    if ((a.mask & fieldBit(f)) == 0) continue;
    addRun(static_cast<size_t>(d.offset), static_cast<size_t>(d.length), f);
    if ((d.nullBit >= 0 || d.varBit >= 0 || a.mask == kWhole) && header_.nullFlags.length > 0)
      addRun(static_cast<size_t>(header_.nullFlags.offset), static_cast<size_t>(header_.nullFlags.length), std::nullopt);
  }
  if (a.mask == kWhole) {
    // A whole record is shown as it is, bytes that no field holds included.
    std::sort(a.runs.begin(), a.runs.end(), [](const Ahead::Run& x, const Ahead::Run& y) { return x.offset < y.offset; });
    size_t covered = 0;
    for (size_t r = 0, n = a.runs.size(); r < n; ++r) {
      if (a.runs[r].offset > covered) addRun(covered, a.runs[r].offset - covered, std::nullopt);
      covered = std::max(covered, a.runs[r].offset + a.runs[r].length);
    }
    if (covered < length) addRun(covered, length - covered, std::nullopt);
  }
  a.runBytes.assign(a.runs.size(), {});
  a.fieldRun.assign(header_.fields.size(), -1);
  for (size_t r = 0; r < a.runs.size(); ++r)
    if (a.runs[r].field) a.fieldRun[*a.runs[r].field] = static_cast<int>(r);

  // The entries shown are done with; those read from the tag but not shown (a
  // round cut short) lead the next round. A round takes as many entries as the
  // memory holds at the size an entry is expected to keep (a quarter more, for
  // records that keep more), or fewer while it grows from a short start.
  a.records.erase(a.records.begin(), a.records.begin() + static_cast<std::ptrdiff_t>(a.shown));
  a.keys.erase(0, a.shown * keyLength);
  a.shown = 0;
  a.pos = 0;
  const size_t perEntry = sizeof(uint32_t) * 2 + sizeof(uint64_t) * 2 + keyLength;
  const size_t most = std::max<size_t>(1, kAheadBytes / (perEntry + expected + expected / 4));
  const size_t take = std::min(a.next, most);
  a.next = a.next >= kFirstRound ? SIZE_MAX : a.next * 8;
  std::unique_ptr<WholeRead> whole = startWholeRead(take, slot, perEntry, expected);
  cursor_->forget();  // each round reads the leaves as they are now
  const auto add = [&a, keyLength](const KeyEntry& e) {
    a.records.push_back(e.recNo);
    a.keys.append(e.key, 0, keyLength);
    a.keys.resize(a.records.size() * keyLength, '\0');
  };
  if (a.head) add(*a.head);
  a.head.reset();
  while (!a.ended && a.records.size() < take) {
    const KeyEntry* e = cursor_->next();
    if (!e) a.ended = true;
    else add(*e);
  }
  if (a.records.empty()) return false;

  // Each entry keeps its runs up to their last byte that is not blank, so blank-
  // padded records take a fraction of their length. The entries are read in file
  // order; when their bytes outgrow the memory left beside the entries, the round
  // ends before the first entry (in walk order) not yet read, and the rest lead the
  // next round.
  size_t count = a.records.size();
  std::vector<uint64_t> keptSum(a.runs.size());
  size_t read = 0;  // records kept, for the averages below
  if (whole && finishWholeRead(*whole, keptSum, read)) {
    keepAverages(keptSum, read);
    return true;
  }
  whole.reset();
  header_.recordCount = recCount();
  for (;;) {
    const size_t limit = std::max(kAheadBytes > count * perEntry ? kAheadBytes - count * perEntry : 0, slot);
    a.at.assign(count, kNotRead);
    // The entries by record number: each as its record number over its place.
    a.byRecord.resize(count);
    for (size_t i = 0; i < count; ++i) a.byRecord[i] = uint64_t{a.records[i]} << 32 | i;
    sortByHighHalf(a.byRecord, a.scratch);
    const auto recordAt = [&a](size_t k) { return static_cast<uint32_t>(a.byRecord[k] >> 32); };
    const auto placeAt = [&a](size_t k) { return static_cast<uint32_t>(a.byRecord[k]); };

    // Records near each other in one read, planned in file order.
    struct Read {
      uint64_t start;
      size_t length;
      size_t first, end;  // the entries it holds, by record number
    };
    std::vector<Read> reads;
    size_t planned = 0, inReads = 0;  // bytes to read, entries in reads
    for (size_t i = 0; i < count;) {
      const uint32_t firstNo = recordAt(i);
      if (firstNo < 1 || firstNo > header_.recordCount) {
        ++i;
        continue;
      }
      const uint64_t start = recordOffset(header_, firstNo);
      uint64_t end = start + length;
      size_t j = i + 1;
      for (; j < count; ++j) {
        const uint32_t no = recordAt(j);
        if (no > header_.recordCount) break;
        const uint64_t at = recordOffset(header_, no);
        if (at + length - start > std::max(kAheadRead, length) || at > end + kAheadGap) break;
        end = std::max(end, at + length);
      }
      reads.push_back({start, static_cast<size_t>(end - start), i, j});
      planned += static_cast<size_t>(end - start);
      inReads += j - i;
      i = j;
    }

    // The reads are shared out in file order among parts with an equal share of the
    // entries and of the memory; each part reads and keeps its own entries, the
    // parts after the first on threads of their own when there is much to read.
    std::vector<KeepPart> parts(std::max<size_t>(1, std::min({keepThreads(planned), reads.size(), limit / slot})));
    for (size_t r = 0, p = 0, entries = 0; r < reads.size(); ++r) {
      if (p + 1 < parts.size() && entries >= inReads * (p + 1) / parts.size() && parts[p].endRead > parts[p].firstRead)
        parts[++p].firstRead = r;
      parts[p].endRead = r + 1;
      entries += reads[r].end - reads[r].first;
    }
    size_t most = 0;
    for (KeepPart& part : parts) {
      const size_t entries = part.endRead > part.firstRead ? reads[part.endRead - 1].end - reads[part.firstRead].first : 0;
      part.base = most;
      part.room = std::min(entries * slot, std::max(slot, inReads > 0 ? limit / inReads * entries : slot));
      most += part.room;
      part.keptSum.assign(a.runs.size(), 0);
    }
    if (a.capacity < most) {
      a.bytes.reset();  // before the new one, so that the two are never held at once
      a.bytes.reset(new char[most]);  // not cleared: only what is written is read
      a.capacity = most;
    }
    if (aheadBuffers_.size() < parts.size()) aheadBuffers_.resize(parts.size());
    const auto keep = [&](KeepPart& part, std::string& buffer) {
      try {
        buffer.resize(std::max(kAheadRead, length));
        for (size_t s = part.firstRead; s < part.endRead; ++s) {
          const Read& read = reads[s];
          const size_t got = dbf_.readInto(read.start, buffer.data(), read.length);
          for (size_t k = read.first; k < read.end; ++k) {
            const size_t at = static_cast<size_t>(recordOffset(header_, recordAt(k)) - read.start);
            if (at + length > got) continue;  // cut short by another process meanwhile
            if (part.used + slot > part.room) {
              // Full: the round ends before the first entry of this part not read.
              for (size_t r = k; r < reads[part.endRead - 1].end; ++r) part.cut = std::min<size_t>(part.cut, placeAt(r));
              return;
            }
            a.at[placeAt(k)] = static_cast<uint32_t>(part.base + part.used);
            const char* record = buffer.data() + at;
            for (size_t r = 0; r < a.runs.size(); ++r) {
              const size_t offset = a.runs[r].offset;
              const size_t n = keptLength(record + offset, blankRecord_.data() + offset, a.runs[r].length);
              char* to = a.bytes.get() + part.base + part.used;
              to[0] = static_cast<char>(n & 0xff);
              to[1] = static_cast<char>(n >> 8);
              copyShort(to + 2, record + offset, n);
              part.used += 2 + n;
              part.keptSum[r] += n;
            }
          }
        }
      } catch (...) {
        part.error = std::current_exception();
      }
    };
    std::vector<std::thread> threads;
    for (size_t p = 1; p < parts.size(); ++p) {
      try {
        threads.emplace_back(keep, std::ref(parts[p]), std::ref(aheadBuffers_[p]));
      } catch (const std::system_error&) {
        keep(parts[p], aheadBuffers_[p]);  // no thread to be had: read here
      }
    }
    keep(parts[0], aheadBuffers_[0]);
    for (std::thread& t : threads) t.join();

    size_t cut = count;  // entries from here on in walk order wait for the next round
    std::fill(keptSum.begin(), keptSum.end(), 0);
    for (const KeepPart& part : parts) {
      if (part.error) std::rethrow_exception(part.error);
      cut = std::min(cut, part.cut);
      for (size_t r = 0; r < keptSum.size(); ++r) keptSum[r] += part.keptSum[r];
    }
    if (cut > 0) {
      a.shown = cut;
      break;
    }
    count = std::max<size_t>(1, count / 4);  // not even the first entry fitted: fewer at once
  }

  read = count - static_cast<size_t>(std::count(a.at.begin(), a.at.end(), kNotRead));
  keepAverages(keptSum, read);
  return true;
}

void Table::keepAverages(const std::vector<uint64_t>& keptSum, size_t records) {
  // What the fields kept on average, for the size of the rounds to come.
  Ahead& a = ahead_;
  a.fieldKept.resize(header_.fields.size(), -1);
  for (size_t r = 0; r < a.runs.size(); ++r)
    if (a.runs[r].field && records > 0)
      a.fieldKept[*a.runs[r].field] = static_cast<double>(keptSum[r]) / static_cast<double>(records);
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
  } catch (...) {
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
  } catch (...) {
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
