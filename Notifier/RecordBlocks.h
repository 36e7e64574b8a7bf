// The record blocks: the rows that the log readers hand out, one fixed-size
// record per row, zero-filled before use. Texts are held in the ANSI code page
// of the tables (Windows-1252, one byte a character) without trailing blanks
// and always end with a zero byte; times are automation dates (days since
// 30 December 1899) exactly as the tables hold them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace notifier {

// One row of the active or finished document log.
struct DocRecordData {
  char DocName[256];
  char Workflow[256];
  char TaskCreator[64];
  char Machine[64];
  int32_t Status;  // the raw STATUS code
  int32_t RecordNum;
  double SubmitTime;
  double StartTime;
  double FinishedTime;
  char ErrorList[256];  // DocEvent record numbers joined with "|"
};

// One row of the document event log or of a station's event log.
struct StationRecordData {
  double RecordTime;
  char DocName[256];
  char Machine[64];
  int32_t Type;  // the raw TYPE
  char Creator[64];
  int32_t RecordNum;
  char Message[512];
  char Workflow[256];
};

namespace detail {
std::atomic<int64_t>& liveBlocks();
}

// Blocks allocated and not yet freed in this process: lets tests see that every
// block is freed exactly once.
int64_t liveRecordBlocks();

// An array of record blocks with a single owner. A reader allocates it and hands it
// to its caller; whoever holds it last frees it, once. Allocation raises
// std::bad_alloc when memory is exhausted.
template <class T>
class RecordBlock {
 public:
  RecordBlock() = default;
  explicit RecordBlock(size_t count) : rows_(new T[count]()), count_(count) {
    detail::liveBlocks().fetch_add(1);
  }
  RecordBlock(RecordBlock&& other) noexcept : rows_(std::move(other.rows_)), count_(other.count_) {
    other.count_ = 0;
  }
  RecordBlock& operator=(RecordBlock&& other) noexcept {
    if (this != &other) {
      reset();
      rows_ = std::move(other.rows_);
      count_ = other.count_;
      other.count_ = 0;
    }
    return *this;
  }
  ~RecordBlock() { reset(); }

  void reset() noexcept {
    if (rows_) detail::liveBlocks().fetch_sub(1);
    rows_.reset();
    count_ = 0;
  }

  explicit operator bool() const { return rows_ != nullptr; }
  size_t size() const { return count_; }
  T& operator[](size_t i) { return rows_[i]; }
  const T& operator[](size_t i) const { return rows_[i]; }

 private:
  std::unique_ptr<T[]> rows_;
  size_t count_ = 0;
};

// Copies a table's text (UTF-8) into a block field in the ANSI code page, cut to
// leave room for the terminating zero.
void putTextInto(char* field, size_t size, std::string_view utf8);
template <size_t N>
void putText(char (&field)[N], std::string_view utf8) {
  putTextInto(field, N, utf8);
}

// A block field's text (up to its zero byte) as UTF-8.
std::string textOf(const char* field, size_t size);
template <size_t N>
std::string textOf(const char (&field)[N]) {
  return textOf(field, N);
}

}  // namespace notifier
