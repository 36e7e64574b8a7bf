/*
 * Reads the hub's log tables into blocks of rows, counts their records and blanks rows of the
 * active-document log. The functions open a table through openLog, move to a row by record number,
 * tag order or query, and let fillDoc or fillEvent copy the row the table stands on. Two
 * numberings are in play: active documents are read by position in submission order, finished
 * documents and station events by record number, yet a filled row carries its record number either
 * way. Exceptions end here as result codes, or as 0 from the counts.
 */
#include "Notifier/NewLog.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "Notifier/EngineContext.h"
#include "Notifier/HubTables.h"
#include "Notifier/HubTree.h"
#include "Notifier/ResultCodes.h"
#include "Notifier/SearchKey.h"
#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/Text.h"

namespace notifier {

using namespace tables;

namespace {

// An open log table with its fields and tags bound in layout order.
struct LogTable {
  xb::Table* table = nullptr;
  // Indexed by the D_ constants for a document log and the E_ constants for an event log, so the
  // layout given to openLog must match the fill function used later.
  std::vector<int> fields;
  std::vector<xb::TagRef> tags;
};

// The table belongs to the context, so the result may be used only while that context lives.
std::optional<LogTable> openLog(EngineContext& context, const std::string& path,
                                const std::vector<xb::FieldDef>& layout, const std::vector<xb::TagDef>& tags) {
  xb::Table* table = context.open(path);
  if (!table) return std::nullopt;
  return LogTable{table, bindFields(*table, layout), bindTags(*table, tags)};
}

// Copies the row the table stands on; the caller must have moved to it first. Status stays the raw
// code.
void fillDoc(DocRecordData& r, const LogTable& log) {
  const xb::Table& t = *log.table;
  const std::vector<int>& f = log.fields;
  putText(r.DocName, t.getText(f[D_DOCNAME]));
  putText(r.Workflow, t.getText(f[D_WORKFLOW]));
  putText(r.TaskCreator, t.getText(f[D_SUBMITTER]));
  putText(r.Machine, t.getText(f[D_MACHINE]));
  r.Status = wholeNumber(t, f[D_STATUS]);
  // The record number even when the row was reached by submission position, so a caller can name
  // the row later, as BlankActiveDocRows requires.
  r.RecordNum = static_cast<int32_t>(t.recNo());
  r.SubmitTime = t.getNumber(f[D_SUBMITTED]);
  r.StartTime = t.getNumber(f[D_START]);
  r.FinishedTime = t.getNumber(f[D_FINISH]);
  putText(r.ErrorList, t.getText(f[D_ERRORS]));
}

void fillEvent(StationRecordData& r, const LogTable& log) {
  const xb::Table& t = *log.table;
  const std::vector<int>& f = log.fields;
  r.RecordTime = t.getNumber(f[E_DATETIME]);
  putText(r.DocName, t.getText(f[E_DOCNAME]));
  putText(r.Machine, t.getText(f[E_MACHINE]));
  r.Type = wholeNumber(t, f[E_TYPE]);
  putText(r.Creator, t.getText(f[E_CREATOR]));
  r.RecordNum = static_cast<int32_t>(t.recNo());
  putText(r.Message, t.getText(f[E_MESSAGE]));
  putText(r.Workflow, t.getText(f[E_WORKFLOW]));
}

// The leading decimal number of a list item ("12", " 12x"); 0 when it has none.
// The server writes these lists; an item too large for a record number gives a
// number no table reaches.
int64_t leadingRecordNumber(std::string_view item) {
  size_t i = 0;
  while (i < item.size() && rt::isAsciiSpace(item[i])) ++i;
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  int64_t n = 0;
  for (; i < item.size() && rt::isAsciiDigit(item[i]); ++i) {
    // Stopping once the value passes 4294967295 keeps the 64-bit sum from overflowing however many
    // digits follow; goRecord then refuses the number.
    n = n * 10 + (item[i] - '0');
    if (n > std::numeric_limits<uint32_t>::max()) break;
  }
  return negative ? -n : n;
}

// "12||15" gives two items, 12 and 15, so doubled or trailing separators do no harm.
std::vector<std::string> listItems(const std::string& list) {
  std::vector<std::string> items = rt::split(list, "|");
  std::erase_if(items, [](const std::string& s) { return s.empty(); });
  return items;
}

// The range test comes before the cast: 4294967297 cut to 32 bits would be 1 and would reach the
// wrong record.
bool goRecord(xb::Table& table, int64_t n) {
  return n >= 1 && n <= std::numeric_limits<uint32_t>::max() && table.go(static_cast<uint32_t>(n));
}

// Rows a block for first..last needs at most: the range, but no more than the
// table's records from `first` on, so that a range from outside cannot demand
// memory the table could never fill.
size_t blockRows(int32_t first, int32_t last, const xb::Table& table) {
  const int64_t wanted = static_cast<int64_t>(last) - first + 1;
  const int64_t held = static_cast<int64_t>(table.recCount()) - first + 1;
  // For rows 5 to 10 of a table with 7 records, wanted is 6 and held is 3, so 3 rows are
  // allocated. When `first` lies past the end, held is zero or negative and one row is allocated
  // all the same, which lets ReadActiveDocs fill its first row without a size check.
  return static_cast<size_t>(std::max<int64_t>(1, std::min(wanted, held)));
}

// Rows first..last by record number, for the finished-document and station logs.
template <class Row, class Fill>
int32_t readByRecordNumber(const std::optional<std::string>& path, const std::vector<xb::FieldDef>& layout,
                           const std::vector<xb::TagDef>& tags, int32_t first, int32_t& last,
                           RecordBlock<Row>& block, Fill fill) {
  try {
    if (first < 1 || last < first) return result::BadRowRange;
    if (!path) return result::LogTableFailed;
    EngineContext context;
    std::optional<LogTable> log = openLog(context, *path, layout, tags);
    if (!log) return result::LogTableFailed;

    // Up to here the caller's block is untouched; the assignment frees any rows it held.
    block = RecordBlock<Row>(blockRows(first, last, *log->table));
    int32_t read = first - 1;
    int32_t r = result::Success;
    // The counter is 64 bits wide so that stepping past a `last` of 2147483647 cannot overflow.
    for (int64_t n = first; n <= last; ++n) {
      // The block was sized from the record count at that moment, and the table is not locked, so
      // records added since could be reachable without having a row. With 7 records and a range of
      // 5 to 10, n = 8 stops here and `last` becomes 7.
      if (static_cast<size_t>(n - first) >= block.size() || !goRecord(*log->table, n)) {
        r = result::RowBeyondEnd;
        break;
      }
      fill(block[static_cast<size_t>(n - first)], *log);
      read = static_cast<int32_t>(n);
    }
    last = read;
    return r;
  } catch (const std::exception&) {
    return result::LogTableFailed;
  }
}

}  // namespace

// ---- Counts ----

int32_t CountActiveDocs(const std::string& hub) {
  try {
    EngineContext context;
    std::optional<LogTable> log = openLog(context, hub::activeDocPath(hub), docLogFields(), activeDocTags());
    if (!log) return 0;
    xb::Table& t = *log->table;
    t.selectTag(log->tags[0]);  // SUBMITTAG; record order when the index lacks it
    // The lock keeps the server from adding or blanking rows while they are counted.
    if (!t.lockAll()) return 0;
    int32_t count = 0;
    // Walked row by row because the record count would also include rows that the tag leaves out.
    for (bool on = t.top(); on; on = t.skip()) ++count;
    t.unlock();
    return count;
  } catch (const std::exception&) {
    return 0;
  }
}

namespace {
int32_t recordCount(const std::optional<std::string>& path, const std::vector<xb::FieldDef>& layout,
                    const std::vector<xb::TagDef>& tags) {
  try {
    if (!path) return 0;
    EngineContext context;
    std::optional<LogTable> log = openLog(context, *path, layout, tags);
    if (!log) return 0;
    const int64_t count = log->table->recCount();
    // A count too large for the result is reported as 0, like a failure, rather than as a wrapped
    // number.
    return count > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(count);
  } catch (const std::exception&) {
    return 0;
  }
}
}  // namespace

// Blank records count because ReadFinishedDocs addresses rows by record number: the count is the
// highest `last` it could reach at that moment.
int32_t CountFinishedDocs(const std::string& hub) {
  return recordCount(hub::finishedDocPath(hub), docLogFields(), finishedDocTags());
}

int32_t CountStationEvents(const std::string& station, const std::string& hub) {
  return recordCount(hub::stationTablePath(hub, station), eventLogFields(), eventLogTags());
}

// ---- Rows ----

int32_t ReadActiveDocs(int32_t first, int32_t& last, RecordBlock<DocRecordData>& block, const std::string& hub) {
  try {
    if (first < 1 || last < first) return result::BadRowRange;
    EngineContext context;
    std::optional<LogTable> log = openLog(context, hub::activeDocPath(hub), docLogFields(), activeDocTags());
    if (!log) return result::LogTableFailed;
    xb::Table& t = *log->table;
    t.selectTag(log->tags[0]);  // SUBMITTAG: positions count submitted rows in submission order

    bool on = t.top();
    int32_t position = 1;
    // Positions are not stored, so they are found by walking: `first` = 3 takes two skips from the
    // top. An empty table, or one that ends on the way, leaves `on` false.
    for (; on && position < first; ++position) on = t.skip();
    if (!on) return result::BadRowRange;

    block = RecordBlock<DocRecordData>(blockRows(first, last, t));
    for (size_t i = 0;; ++i) {
      fillDoc(block[i], *log);
      // Tested before the skip, so a range that ends exactly on the final row is a success and not
      // RowBeyondEnd.
      if (position == last) return result::Success;
      // Rows submitted during the unlocked read can outnumber the block, so its size bounds the
      // loop as well as the end of the table.
      if (i + 1 >= block.size() || !t.skip()) {
        last = position;
        return result::RowBeyondEnd;
      }
      ++position;
    }
  } catch (const std::exception&) {
    return result::LogTableFailed;
  }
}

int32_t ReadFinishedDocs(int32_t first, int32_t& last, RecordBlock<DocRecordData>& block, const std::string& hub) {
  return readByRecordNumber(std::optional<std::string>(hub::finishedDocPath(hub)), docLogFields(),
                            finishedDocTags(), first, last, block, fillDoc);
}

int32_t ReadStationEvents(const std::string& station, int32_t first, int32_t& last,
                          RecordBlock<StationRecordData>& block, const std::string& hub) {
  return readByRecordNumber(hub::stationTablePath(hub, station), eventLogFields(), eventLogTags(), first, last,
                            block, fillEvent);
}

int32_t ReadDocEvents(const std::string& list, RecordBlock<StationRecordData>& block, int32_t& count,
                      const std::string& hub) {
  count = 0;
  try {
    const std::vector<std::string> items = listItems(list);
    if (items.empty()) return result::BadRowRange;
    EngineContext context;
    std::optional<LogTable> log = openLog(context, hub::docEventPath(hub), eventLogFields(), eventLogTags());
    if (!log) return result::LogTableFailed;

    // One row for each item, the most that can be filled; rows from `count` on stay zero.
    block = RecordBlock<StationRecordData>(items.size());
    int32_t r = result::Success;
    for (const std::string& item : items) {
      if (!goRecord(*log->table, leadingRecordNumber(item))) {
        r = result::RowBeyondEnd;
        continue;
      }
      // Indexed by `count` and not by the item's place, so an unreadable item leaves no gap: if
      // the second of three fails, the third goes into row 1.
      fillEvent(block[static_cast<size_t>(count)], *log);
      ++count;
    }
    return r;
  } catch (const std::exception&) {
    return result::LogTableFailed;
  }
}

// ---- The active row of one document ----

int32_t FindActiveDoc(const std::string& workflow, const std::string& docName, RecordBlock<DocRecordData>& block,
                      const std::string& hub) {
  try {
    EngineContext context;
    std::optional<LogTable> log = openLog(context, hub::activeDocPath(hub), docLogFields(), activeDocTags());
    if (!log) return result::LogTableFailed;
    xb::Table& t = *log->table;
    const std::optional<std::string> docKey = MakeFieldKey(t, "DOCNAME", docName);
    const std::optional<std::string> workflowKey = MakeFieldKey(t, "WORKFLOW", workflow);
    if (!docKey || !workflowKey) return result::SearchKeyFailed;

    // Both names are values of a structured query, never expression text.
    xb::Query query = keyQuery(t, "DOCNAME", *docKey);
    for (bool on = query.top(); on; on = query.skip()) {
      if (!holdsKey(t, log->fields[D_WORKFLOW], *workflowKey)) continue;
      block = RecordBlock<DocRecordData>(1);
      fillDoc(block[0], *log);
      return result::Success;
    }
    return result::NoActiveDocRow;
  } catch (const std::exception&) {
    return result::LogTableFailed;
  }
}

int32_t BlankActiveDocRows(const std::string& list, const std::string& workflow, const std::string& docName,
                           const std::string& hub) {
  try {
    EngineContext context;
    std::optional<LogTable> log = openLog(context, hub::activeDocPath(hub), docLogFields(), activeDocTags());
    if (!log) return result::LogTableFailed;
    xb::Table& t = *log->table;

    int32_t r = result::Success;
    for (const std::string& item : listItems(list)) {
      const int64_t n = leadingRecordNumber(item);
      // Items without a positive number are ignored and leave the result alone, unlike in
      // ReadDocEvents. An empty list is therefore a success.
      if (n <= 0) continue;
      if (!goRecord(t, n)) {
        // Later failures overwrite earlier ones, so the code returned is that of the last item
        // that failed.
        r = result::RowBeyondEnd;
        continue;
      }
      if (!t.lockRecord(static_cast<uint32_t>(n))) {
        r = result::LogTableFailed;
        continue;
      }
      // Read the row again under its lock: the server may have reused it for
      // another document since the caller found it.
      if (t.go(static_cast<uint32_t>(n)) && holdsKey(t, log->fields[D_DOCNAME], docName) &&
          holdsKey(t, log->fields[D_WORKFLOW], workflow)) {
        t.blank();
        // Flushed while the record is still locked; unlocking first would let others in before the
        // change is written.
        t.flush();
      }
      // Reached whether or not the row was blanked, so a lock granted for one item is given back
      // before the next.
      t.unlock();
    }
    return r;
  } catch (const std::exception&) {
    return result::LogTableFailed;
  }
}

}  // namespace notifier
