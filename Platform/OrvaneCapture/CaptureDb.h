// The capture product's database file: one SQLite connection, its schema, and
// statements whose values are always bound parameters, so that no name or text
// from outside can change what a statement does.
//
// The file's path comes from QOR_CAPTURE_DB, else "capture.db" in the user's
// configuration folder. A missing file is created, private to the user (its
// journal takes the same mode), only where the caller asks for a new database;
// a login never creates one. What a first start left beside the file when it was
// ended halfway (the private file of a new database and its journal) is removed
// once the process that made it no longer runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orvane {

// A failure of the database (cannot open, a statement fails, the file is busy).
// Description: "Capture database: <what>"; source: "OrvDB".
inline constexpr int32_t ORV_E_DATABASE = static_cast<int32_t>(0x80043010u);
// Login with an unknown user or a wrong password.
inline constexpr int32_t ORV_E_LOGIN_FAILED = static_cast<int32_t>(0x80043011u);
// A database opened before Login, or a batch used without holding its lock.
inline constexpr int32_t ORV_E_NOT_ALLOWED = static_cast<int32_t>(0x80043012u);

// The mark of a capture database file (SQLite's application id and user version):
// only a file that carries it is used; the version counts changes of the schema.
inline constexpr int64_t kCaptureDbApplicationId = 0x514F5243;
inline constexpr int64_t kCaptureDbVersion = 1;

// The path named by QOR_CAPTURE_DB, else capture.db in sys::configFolder().
std::string captureDbPath();

using DbValue = std::variant<std::monostate, int64_t, double, std::string>;

class CaptureDb {
 public:
  enum class Missing { Create, Refuse };
  // Opens a capture database. A missing file is created (as createNew does,
  // empty) with Missing::Create, and raises ORV_E_DATABASE with Refuse. An
  // existing file must carry the capture database's mark; one this project wrote
  // before the mark existed (exactly the capture tables) is brought up to date and
  // marked; any other file raises ORV_E_DATABASE naming it, and is not changed.
  // The file is judged under SQLite's locks: a writer of another process is waited
  // for (as every statement waits), and only a file SQLite itself finds damaged is
  // called damaged.
  explicit CaptureDb(const std::string& path, Missing missing = Missing::Create);

  // True when a file is at `path`, false when nothing is; a folder there raises
  // ORV_E_DATABASE naming it (a capture database is a file).
  static bool exists(const std::string& path);
  // Removes what a first start on `path` that ended halfway left beside it (its new
  // file "<path>.new-<pid>-<n>" and that file's journal) once its process no longer
  // runs; opening and creating a database do this first too.
  static void removeLeftovers(const std::string& path);

  // Makes a new database at `path` whole or not at all: the schema and what
  // `fill` writes go into a private file beside it, which is renamed into place
  // only when `fill` returned (never over a file that appeared meanwhile). A
  // failure removes that file and raises again; nothing is left at `path`.
  static void createNew(const std::string& path, const std::function<void(CaptureDb&)>& fill);
  ~CaptureDb();
  CaptureDb(const CaptureDb&) = delete;
  CaptureDb& operator=(const CaptureDb&) = delete;

  const std::string& path() const { return path_; }
  // A token that names this connection as the holder of batch locks; unique
  // across processes and connections, and naming the machine and process.
  const std::string& owner() const { return owner_; }
  // True when `token` names a holder on this machine whose process no longer
  // runs, so that its batch locks can be taken over.
  static bool holderIsGone(const std::string& token);
  // The holder a token names, for a person: "this program", "process <pid> on
  // computer <name>", or "another program" when the token tells neither.
  static std::string describeHolder(const std::string& token);

  // One statement with its parameters bound in order; the rows it yields.
  std::vector<std::vector<DbValue>> query(const std::string& sql, const std::vector<DbValue>& params = {});
  // A statement that yields no rows; returns the number of rows it changed.
  int64_t run(const std::string& sql, const std::vector<DbValue>& params = {});
  int64_t lastId();

  void begin();
  void commit();
  void rollback();
  bool inTransaction();
  // Runs `work` in a transaction of its own: committed when it returns, rolled
  // back when it raises (and raised again), so a failure leaves the file as it was.
  template <class F>
  auto transaction(F&& work) {
    begin();
    try {
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        commit();
      } else {
        auto result = work();
        commit();
        return result;
      }
    } catch (...) {
      abandon();
      throw;
    }
  }

 private:
  enum class Fresh { No, Yes };
  // A file just created, empty: gets the schema. Messages name `shownAs`, the
  // database it becomes.
  CaptureDb(const std::string& path, Fresh, const std::string& shownAs);
  // How the judged file is to be opened for use.
  enum class Judged { Current, ToUpgrade, Unfinished };
  void open(Fresh fresh);
  void connect(const std::string& name, int flags);
  template <class F>
  auto closingOnFailure(F&& work);
  [[noreturn]] void fail(const std::string& what);
  [[noreturn]] void refuse(const std::string& why);
  void createSchema();
  void writeMark();
  std::optional<std::pair<int64_t, int64_t>> readMark();
  Judged judgeMark();
  // Rolls back what is open after a failure, keeping the failure the one reported.
  void abandon() noexcept;
  void upgrade();
  bool holdsOnlyCaptureTables();
  void upgradeUnmarked();

  std::string path_;
  std::string shown_;  // the file messages name
  std::string owner_;
  sqlite3* db_ = nullptr;
};

// Reading a column of a result row.
int64_t dbInt(const DbValue& v);
double dbReal(const DbValue& v);
std::string dbText(const DbValue& v);

}  // namespace orvane
