// Result codes of the Notifier's internal routines: 1 for success, 0x8000xxxx for
// a failure. The notifier object maps them to the Status values of its interface.
#pragma once

#include <cstdint>

namespace notifier::result {

inline constexpr int32_t code(uint32_t bits) { return static_cast<int32_t>(bits); }

inline constexpr int32_t Success = 1;
// ReadDocInfo: no row of the document.
inline constexpr int32_t NoDocInfoRow = 2;
// Reading or opening a workflow table failed: hub path empty, a lock file held,
// the open failed twice, the state table empty, a query or a row lock failed.
inline constexpr int32_t WorkflowTableFailed = code(0x80000001u);
// The hub check: the hub path is empty.
inline constexpr int32_t HubPathEmpty = code(0x80000002u);
// The state table's Version is not the layout this code knows; the hub check
// reports an invalid hub folder with the same code.
inline constexpr int32_t WrongVersion = code(0x80000003u);
// The workflow check: the workflow's queue table does not exist.
inline constexpr int32_t NoSuchWorkflow = code(0x8000000Cu);
// A search key could not be built.
inline constexpr int32_t SearchKeyFailed = code(0x80000016u);
// Opening a log table failed, or another failure inside a log reader.
inline constexpr int32_t LogTableFailed = code(0x8000002Fu);
// A requested row lies beyond the end of the table, or a listed record cannot be reached.
inline constexpr int32_t RowBeyondEnd = code(0x8000003Fu);
// A bad row range, or an empty list of record numbers.
inline constexpr int32_t BadRowRange = code(0x80000040u);
// No row of the document in the active-document log.
inline constexpr int32_t NoActiveDocRow = code(0x80000043u);

}  // namespace notifier::result
