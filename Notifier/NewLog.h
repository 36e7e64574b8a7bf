// The readers of the hub's system log: the logs of active and finished documents,
// the document event log and the event log of each station. Each reader makes its
// own engine context, opens its table once, reads without locks (the counts of
// active documents excepted) and closes everything before it returns; none raises.
// Each takes the hub path as its last argument.
//
// A reader that fills a block hands it to its caller, who owns it from then on,
// also when the reader fails after allocating it (the rows read stay in it).
#pragma once

#include <cstdint>
#include <string>

#include "Notifier/RecordBlocks.h"

namespace notifier {

// Rows of ActiveDoc.DBF that have been submitted (SUBMITTED > 0), counted under a
// lock of the whole table; 0 when the table cannot be opened or locked.
int32_t CountActiveDocs(const std::string& hub);
// Records of FinishedDoc.DBF, blank ones included; 0 on any failure.
int32_t CountFinishedDocs(const std::string& hub);
// Records of SYSTEMLOG/<station>.DBF, blank ones included; 0 on any failure, and
// for a station name that is not a plain file-name component.
int32_t CountStationEvents(const std::string& station, const std::string& hub);

// The active documents at positions first..last in submission order (1 = the
// earliest submitted row; blanked rows have no position). BadRowRange when
// first < 1, last < first or fewer than `first` rows exist; RowBeyondEnd when the
// rows end before `last`, which is then lowered to the last position read;
// LogTableFailed when the table cannot be read.
int32_t ReadActiveDocs(int32_t first, int32_t& last, RecordBlock<DocRecordData>& block, const std::string& hub);
// The finished documents with record numbers first..last (blank rows included).
// BadRowRange for a bad range; RowBeyondEnd when a record cannot be read, with
// `last` lowered to the last record read (first - 1 when none was).
int32_t ReadFinishedDocs(int32_t first, int32_t& last, RecordBlock<DocRecordData>& block, const std::string& hub);
// The same over SYSTEMLOG/<station>.DBF. A station name that is not a plain
// file-name component reaches no table: LogTableFailed.
int32_t ReadStationEvents(const std::string& station, int32_t first, int32_t& last,
                          RecordBlock<StationRecordData>& block, const std::string& hub);

// The DocEvent.DBF records named by a "|"-separated list of record numbers, in
// list order; empty items are dropped (none left: BadRowRange). An item that names
// no readable record is passed over and makes the result RowBeyondEnd. `count`
// is the number of records filled.
int32_t ReadDocEvents(const std::string& list, RecordBlock<StationRecordData>& block, int32_t& count,
                      const std::string& hub);

// The first ActiveDoc.DBF row (in record order) of the document in the workflow,
// as a one-row block. NoActiveDocRow when there is none, SearchKeyFailed when a
// name cannot be a key.
int32_t FindActiveDoc(const std::string& workflow, const std::string& docName, RecordBlock<DocRecordData>& block,
                      const std::string& hub);

// Blanks the ActiveDoc.DBF rows of the document named by a "|"-separated list of
// record numbers. A record is blanked only when it is reached, its lock is granted
// and, read again under the lock, it still holds the document's row; a record
// that now holds another row is left alone. RowBeyondEnd when a listed record
// cannot be reached, LogTableFailed when a lock is refused or the table fails;
// the other listed records are still done.
int32_t BlankActiveDocRows(const std::string& list, const std::string& workflow, const std::string& docName,
                           const std::string& hub);

}  // namespace notifier
