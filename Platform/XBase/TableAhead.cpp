// Walks in tag order: the records after the current one are read ahead in
// rounds, in file order and on several threads for a large round, keeping only
// the fields the caller reads, and shown one by one in the tag's order.
#include "Platform/XBase/Table.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

#include "Platform/XBase/BlankTail.h"
#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/FreshMemory.h"
#include "Platform/XBase/ShortCopy.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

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
// A read of a whole table goes in chunks of this size, as cat reads a file: each
// worker's buffers stay few pages, the fresh memory a chunk is read into costing
// more than the system calls saved by larger reads.
constexpr size_t kWholeChunk = 128 * 1024;
// How many entries on a walk asks early for an entry's bytes read ahead.
constexpr size_t kPrefetch = 8;
// A round reads on as many threads as there are processors, up to kKeepThreads,
// when it has at least kKeepThreadsFrom bytes to read: copying a file's bytes out
// of the system's cache goes about twice as fast on two processors as on one.
constexpr size_t kKeepThreads = 4;
constexpr size_t kKeepThreadsFrom = 8 * 1024 * 1024;
// A round of this many entries or more has its numbers read ahead on a thread of
// its own, as many as kNumbersAheadBytes hold, asking for the bytes of an entry
// kNumbersPrefetch entries early.
constexpr size_t kNumbersAheadFrom = 4096;
constexpr size_t kNumbersAheadBytes = 2 * 1024 * 1024;
constexpr size_t kNumbersPrefetch = 32;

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

}  // namespace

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
    if (++walkCount_.shown > walkCount_.bound) checkWalkCount();
    return true;
  }
}

void Table::startWalkCount(bool now) {
  WalkCount& w = walkCount_;
  w.index.reset();
  w.shown = w.from = w.slack = 0;
  w.bound = header_.recordCount;  // as last read: the count is taken afresh when passed
  if (now && cdx_) {
    w.index = cdx_->stamp();
    w.tag = cursor_->headerMark();
  }
}

void Table::checkWalkCount() {
  WalkCount& w = walkCount_;
  const uint64_t records = recCount();
  const FileStamp index = cdx_->stamp();
  std::string tag = cursor_->headerMark();
  if (!w.index || !(*w.index == index) || w.tag != tag) {
    // Begun now, or the index changed: count from here, on leaves read afresh,
    // with room for the entries read before.
    w.index = index;
    w.tag = std::move(tag);
    w.from = w.shown;
    cursor_->forget();
    w.slack = (ahead_.shown - std::min(ahead_.pos, ahead_.shown)) + cursor_->heldEntries();
    w.bound = w.from + records + w.slack;
    return;
  }
  w.bound = w.from + records + w.slack;
  if (w.shown > w.bound) fail(err::BadIndex, "Damaged index: the tag holds more keys than the table has records");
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

void Table::resetAhead() {
  shown();  // the record shown outlives the entries read ahead
  ahead_.numbers.reset();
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
  walkCount_.index.reset();  // this open's own write: the count starts again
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

size_t Table::keepRecord(char* to, const char* record, uint64_t* keptSum) const {
  const Ahead& a = ahead_;
  char* const from = to;
  for (size_t r = 0; r < a.runs.size(); ++r) {
    const size_t offset = a.runs[r].offset;
    const size_t n = keptLength(record + offset, blankRecord_.data() + offset, a.runs[r].length);
    to[0] = static_cast<char>(n & 0xff);
    to[1] = static_cast<char>(n >> 8);
    copyShort(to + 2, record + offset, n);
    to += 2 + n;
    keptSum[r] += n;
  }
  return static_cast<size_t>(to - from);
}

void Table::reserveAhead(size_t bytes) {
  Ahead& a = ahead_;
  if (a.capacity >= bytes) return;
  a.bytes.reset();  // before the new one, so that the two are never held at once
  a.bytes = freshArray<char>(bytes);
  if (!a.bytes) throw std::bad_alloc();
  a.capacity = bytes;
}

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
  size_t slot = 0;        // the most a record keeps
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
  w->perChunk = std::max<size_t>(1, kWholeChunk / length);
  w->chunks = (records + w->perChunk - 1) / w->perChunk;
  w->room = room;
  w->slot = slot;
  w->slotOf.assign(records, kNotRead);
  w->errors.resize(workers);
  w->sums.assign(workers, std::vector<uint64_t>(ahead_.runs.size(), 0));
  reserveAhead(room);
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
    const size_t length = header_.recordLength;
    char* const buffer = aheadBuffers_[worker].hold(w.perChunk * length);
    // A chunk's kept runs are gathered here first, then placed after those of the
    // chunks before them in one copy. Not cleared: only what is written is read.
    const std::unique_ptr<char[]> gathered(new char[w.perChunk * w.slot]);
    while (!w.stop.load(std::memory_order_relaxed)) {
      const size_t chunk = w.nextChunk.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= w.chunks) return;
      const size_t first = chunk * w.perChunk;  // records from 0
      const size_t count = std::min(w.perChunk, w.records - first);
      const size_t got = dbf_.readInto(recordOffset(header_, static_cast<uint32_t>(first + 1)), buffer, count * length);
      const size_t whole = got / length;  // records a process that cut the file short left
      char* to = gathered.get();
      for (size_t i = 0; i < whole; ++i) {
        w.slotOf[first + i] = static_cast<uint32_t>(to - gathered.get());
        to += keepRecord(to, buffer + i * length, w.sums[worker].data());
      }
      const size_t total = static_cast<size_t>(to - gathered.get());
      const size_t base = w.used.fetch_add(total, std::memory_order_relaxed);
      if (base + total > w.room) {
        // Full: the records not kept end the round where the walk meets them.
        std::fill_n(w.slotOf.begin() + static_cast<std::ptrdiff_t>(first), whole, kNotRead);
        w.stop = true;
        return;
      }
      std::memcpy(ahead_.bytes.get() + base, gathered.get(), total);
      for (size_t i = 0; i < whole; ++i) w.slotOf[first + i] += static_cast<uint32_t>(base);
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
  a.numbers.reset();  // it reads the round's bytes: stopped before they change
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
    if (const std::optional<size_t> f = a.runs[r].field)
      if (header_.fields[*f].nullBit < 0 && header_.fields[*f].varBit < 0) a.fieldRun[*f] = static_cast<int>(r);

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
  if (a.head) {
    a.records.push_back(a.head->recNo);
    a.keys.append(a.head->key, 0, keyLength);
    a.keys.resize(a.records.size() * keyLength, '\0');
  }
  a.head.reset();
  if (!a.ended && a.records.size() < take) {
    const size_t wanted = take - a.records.size();
    // Room for the round at once (the table's records at most): grown step by
    // step, the entries would be copied and their memory faulted in again each time.
    const size_t room = std::min(take, size_t{header_.recordCount} + 1);
    a.records.reserve(room);
    a.keys.reserve(room * keyLength);
    if (cursor_->nextInto(wanted, a.records, a.keys) < wanted) a.ended = true;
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
    startNumbersAhead();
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
    reserveAhead(most);
    if (aheadBuffers_.size() < parts.size()) aheadBuffers_.resize(parts.size());
    const auto keep = [&](KeepPart& part, ReadBuffer& into) {
      try {
        size_t largest = 0;
        for (size_t s = part.firstRead; s < part.endRead; ++s) largest = std::max(largest, reads[s].length);
        char* const buffer = into.hold(largest);
        for (size_t s = part.firstRead; s < part.endRead; ++s) {
          const Read& read = reads[s];
          const size_t got = dbf_.readInto(read.start, buffer, read.length);
          for (size_t k = read.first; k < read.end; ++k) {
            const size_t at = static_cast<size_t>(recordOffset(header_, recordAt(k)) - read.start);
            if (at + length > got) continue;  // cut short by another process meanwhile
            if (part.used + slot > part.room) {
              // Full: the round ends before the first entry of this part not read.
              for (size_t r = k; r < reads[part.endRead - 1].end; ++r) part.cut = std::min<size_t>(part.cut, placeAt(r));
              return;
            }
            a.at[placeAt(k)] = static_cast<uint32_t>(part.base + part.used);
            part.used += keepRecord(a.bytes.get() + part.base + part.used, buffer + at, part.keptSum.data());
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
  startNumbersAhead();
  return true;
}

void Table::startNumbersAhead() {
  Ahead& a = ahead_;
  a.numbers.reset();
  if (a.shown < kNumbersAheadFrom || keepThreads(kKeepThreadsFrom) < 2) return;
  // A column for each number field kept as it is, in the order of the runs.
  std::vector<int> columnOfRun(a.runs.size(), -1);
  a.numberColumn.assign(header_.fields.size(), -1);
  size_t columns = 0;
  for (size_t f = 0; f < header_.fields.size(); ++f) {
    const char type = header_.fields[f].type;
    if (a.fieldRun[f] >= 0 && (type == 'N' || type == 'F')) {
      columnOfRun[static_cast<size_t>(a.fieldRun[f])] = static_cast<int>(columns);
      a.numberColumn[f] = static_cast<int>(columns++);
    }
  }
  if (columns == 0) return;
  auto n = std::make_unique<NumbersAhead>();
  n->columns = columns;
  n->entries = std::min(a.shown, kNumbersAheadBytes / sizeof(double) / columns);
  n->values = freshArray<double>(n->entries * columns);
  if (!n->values) return;  // the walk reads each number itself
  // The thread reads the round's bytes and places, which stay as they are until
  // the next round or a reset, and both stop it first.
  const char* bytes = a.bytes.get();
  const uint32_t* at = a.at.data();
  try {
    n->thread = std::thread([&n = *n, bytes, at, columnOfRun = std::move(columnOfRun)] {
      // From the last entry back: the walk, coming from the first, meets entries
      // read long before, and the two never wait for each other.
      for (size_t i = n.entries; i-- > 0;) {
        if (i >= kNumbersPrefetch && at[i - kNumbersPrefetch] != kNotRead) __builtin_prefetch(bytes + at[i - kNumbersPrefetch]);
        if (at[i] != kNotRead) {
          const char* kept = bytes + at[i];
          for (const int column : columnOfRun) {
            const size_t length = le16(kept);
            if (column >= 0) {
              // What the walk would read. Nothing may leave the thread: NaN if
              // reading raises, and the walk reads that one itself.
              double v = std::numeric_limits<double>::quiet_NaN();
              try {
                v = parseNumber(std::string_view(kept + 2, length));
              } catch (...) {
              }
              n.values[i * n.columns + static_cast<size_t>(column)] = v;
            }
            kept += 2 + length;
          }
        }
        if (i % 64 == 0) {
          n.readyFrom.store(i, std::memory_order_release);
          if (n.stop.load(std::memory_order_relaxed)) return;
        }
      }
    });
  } catch (const std::system_error&) {
    return;  // no thread to be had: the walk reads each number itself
  }
  a.numbers = std::move(n);
}

void Table::keepAverages(const std::vector<uint64_t>& keptSum, size_t records) {
  // What the fields kept on average, for the size of the rounds to come.
  Ahead& a = ahead_;
  a.fieldKept.resize(header_.fields.size(), -1);
  for (size_t r = 0; r < a.runs.size(); ++r)
    if (a.runs[r].field && records > 0)
      a.fieldKept[*a.runs[r].field] = static_cast<double>(keptSum[r]) / static_cast<double>(records);
}

}  // namespace xb
