// Walks in tag order: the records after the current one are read ahead in
// rounds, in file order, keeping only the fields the caller reads, and shown one
// by one in the tag's order. A walk reads on the caller's thread alone: what it
// costs is the processor time of reading the files once, which more threads only
// add to (each copies the same bytes, faults in memory of its own and is made
// and ended).
#include "Platform/XBase/Table.h"

#include <algorithm>
#include <cstring>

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
// A read of a whole table goes in chunks of this size, as cat reads a file: the
// chunk read stays in the processor's cache while its records are kept.
constexpr size_t kWholeChunk = 128 * 1024;
// How many entries on a walk asks early for an entry's bytes read ahead.
constexpr size_t kPrefetch = 8;
// A round reads the whole table when it takes all its records, the table holds at
// least this many bytes and the tag holds at least half its records: reading the
// table from end to end then costs less than finding the records one by one.
constexpr size_t kWholeFrom = 8 * 1024 * 1024;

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
    Ahead& a = ahead_;
    const uint32_t slot = a.at[i];
    if (slot == kNotRead) continue;
    if (a.record.size() != header_.recordLength) {
      a.record = blankRecord_;
      a.filled.assign(a.runs.size(), 0);
    }
    // The entries lie in file order: ask early for those a few steps on.
    if (i + kPrefetch < a.shown) {
      const uint32_t later = a.at[i + kPrefetch];
      if (later != kNotRead) {
        __builtin_prefetch(a.bytes.get() + later);
        __builtin_prefetch(a.bytes.get() + later + 64);
      }
    }
    // The record is built when something reads it whole; the fields a walk reads
    // most are read from the runs as they were kept.
    const char* kept = a.bytes.get() + slot;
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
  ahead_.records.clear();
  ahead_.keys.clear();
  ahead_.at = nullptr;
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
    cursor_->resumeAfter(KeyEntry{std::string(std::string_view(a.keys).substr(i * length, length)), a.records[i]});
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
void sortByHighHalf(FreshVector<uint64_t>& values, FreshVector<uint64_t>& scratch) {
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

// Reading a whole table for a round that takes all its records: each record's
// runs are kept in file order, from chunks read as cat reads the file, and each
// entry of the round is then pointed at its record's runs.
bool Table::keepWholeTable(size_t take, size_t slot, size_t perEntry, size_t expected, std::vector<uint64_t>& keptSum,
                           size_t& kept) {
  Ahead& a = ahead_;
  const size_t length = header_.recordLength;
  header_.recordCount = recCount();
  const size_t records = header_.recordCount;
  const size_t count = a.records.size();
  // Only for a round that may take every record of a large table, whose tag holds
  // at least half of them (a tag that holds much fewer is read as any other), with
  // room for every record at the size a record is expected to keep.
  if (take < records || records == 0 || length == 0 || records * length < kWholeFrom || count < records / 2) return false;
  const size_t entries = records * (perEntry + sizeof(uint32_t));
  if (entries >= kAheadBytes) return false;
  const size_t room = kAheadBytes - entries;
  if (room < records * (expected + expected / 4) || room < slot) return false;

  // The round's memory, taken at once: where each record's kept runs lie, where
  // each entry's lie, then the runs. Where the records lie is first marked for
  // those the round's entries name, so that only those are kept.
  const size_t front = (records + count) * sizeof(uint32_t);
  reserveAhead(front + room);
  uint32_t* const slotOf = reinterpret_cast<uint32_t*>(a.bytes.get());
  a.at = slotOf + records;
  constexpr uint32_t kWanted = kNotRead - 1;
  std::fill_n(slotOf, records, kNotRead);
  for (const uint32_t no : a.records)
    if (no >= 1 && no <= records) slotOf[no - 1] = kWanted;
  const size_t perChunk = std::max<size_t>(1, kWholeChunk / length);
  char* const buffer = aheadBuffer_.hold(perChunk * length);
  std::fill(keptSum.begin(), keptSum.end(), 0);
  size_t used = front, first = 0;  // records from 0
  kept = 0;
  for (bool full = false; first < records && !full;) {
    const size_t got = dbf_.readInto(recordOffset(header_, static_cast<uint32_t>(first + 1)), buffer,
                                     std::min(perChunk, records - first) * length);
    const size_t whole = got / length;  // records a process that cut the file short left
    if (whole == 0) break;
    size_t i = 0;
    for (; i < whole; ++i) {
      uint32_t& at = slotOf[first + i];
      if (at != kWanted) continue;
      if (used + slot > front + room) {
        full = true;
        break;
      }
      at = static_cast<uint32_t>(used);
      used += keepRecord(a.bytes.get() + used, buffer + i * length, keptSum.data());
      ++kept;
    }
    first += i;
  }
  // Records not read (for want of room, or because the file was cut short) are
  // not kept.
  std::replace(slotOf + first, slotOf + records, kWanted, kNotRead);
  // Each entry's bytes, up to the first entry whose record was not kept: past the
  // records there were when the round began, or not read. That one and those after
  // it lead the next round.
  std::fill_n(a.at, count, kNotRead);
  size_t cut = count;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t no = a.records[i];
    if (no < 1) continue;  // names no record
    if (no > records || slotOf[no - 1] == kNotRead) {
      cut = i;
      break;
    }
    a.at[i] = slotOf[no - 1];
  }
  if (cut == 0) return false;
  a.shown = cut;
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
  if (keepWholeTable(take, slot, perEntry, expected, keptSum, read)) {
    keepAverages(keptSum, read);
    return true;
  }
  header_.recordCount = recCount();
  for (;;) {
    const size_t limit = std::max(kAheadBytes > count * perEntry ? kAheadBytes - count * perEntry : 0, slot);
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
    size_t inReads = 0;  // entries in reads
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
      inReads += j - i;
      i = j;
    }

    // The entries are kept in file order while the memory left holds them; when it
    // is full, the round ends before the first entry (in walk order) not kept. The
    // round's memory holds where each entry's runs lie, then the runs.
    const size_t room = std::min(inReads * slot, std::max(slot, inReads > 0 ? limit / inReads * inReads : slot));
    const size_t front = count * sizeof(uint32_t);
    reserveAhead(front + room);
    a.at = reinterpret_cast<uint32_t*>(a.bytes.get());
    std::fill_n(a.at, count, kNotRead);
    size_t largest = 0;
    for (const Read& read : reads) largest = std::max(largest, read.length);
    char* const buffer = aheadBuffer_.hold(largest);
    size_t used = front, cut = count;  // entries from `cut` on in walk order wait for the next round
    std::fill(keptSum.begin(), keptSum.end(), 0);
    for (size_t s = 0; s < reads.size() && cut == count; ++s) {
      const Read& read = reads[s];
      const size_t got = dbf_.readInto(read.start, buffer, read.length);
      for (size_t k = read.first; k < read.end; ++k) {
        const size_t at = static_cast<size_t>(recordOffset(header_, recordAt(k)) - read.start);
        if (at + length > got) continue;  // cut short by another process meanwhile
        if (used + slot > front + room) {
          for (size_t r = k; r < reads.back().end; ++r) cut = std::min<size_t>(cut, placeAt(r));
          break;
        }
        a.at[placeAt(k)] = static_cast<uint32_t>(used);
        used += keepRecord(a.bytes.get() + used, buffer + at, keptSum.data());
      }
    }
    if (cut > 0) {
      a.shown = cut;
      break;
    }
    count = std::max<size_t>(1, count / 4);  // not even the first entry fitted: fewer at once
  }

  read = count - static_cast<size_t>(std::count(a.at, a.at + count, kNotRead));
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

}  // namespace xb
