// One context of the xBase engine: the options every table of an operation is
// opened with, and the tables it opened, which closeAll (or the context's end)
// closes. Each table operation of the Notifier makes its own context, so that
// operations on different threads never share an open table and nothing stays
// open between two calls; only the workflow watch keeps its own context, with
// the state tables it reads, from one turn to the next on its thread.
//
// The options: tables are opened shared (other processes read and write them at
// the same time); a record can be changed only while it or the table is locked;
// a refused lock is waited for in the kernel's queue of waiters (so that a table
// another process writes briefly and often is still read), for a bounded time on
// the pack's clock; failures are quiet (an open that fails gives no table; nothing is shown).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/XBase/Table.h"

namespace notifier {

class EngineContext {
 public:
  EngineContext();
  ~EngineContext();  // closes every table; never throws
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  // Opens a table with its production index (the path's letter case resolved as
  // the hub's file layer does). Null when it cannot be opened; the context keeps
  // the table, which stays valid until closeAll.
  xb::Table* open(const std::string& path);
  // Opens with `attempts` tries, pausing `pauseMs` on the clock after each failed one.
  xb::Table* openWithRetry(const std::string& path, int attempts, int64_t pauseMs);
  // Closes one table (its pending change written when possible).
  void close(xb::Table* table);
  // Closes every table of this context.
  void closeAll();

  const xb::OpenOptions& options() const { return options_; }

 private:
  xb::OpenOptions options_;
  std::vector<std::unique_ptr<xb::Table>> tables_;
};

// How long a refused lock is waited for: (kLockAttempts - 1) x 100 ms on the clock.
inline constexpr int kLockAttempts = 50;

// The context the library makes when it is loaded and keeps until it is unloaded;
// it opens no table.
EngineContext& libraryContext();

}  // namespace notifier
