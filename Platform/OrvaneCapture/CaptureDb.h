// The capture product's database file: one SQLite connection, its schema, and
// statements whose values are always bound parameters, so that no name or text
// from outside can change what a statement does.
//
// The file's path comes from QOR_CAPTURE_DB, else "capture.db" in the user's
// configuration folder. A missing file is created, private to the user (its
// journal takes the same mode), only where the caller asks for a new database;
// a login never creates one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// The path named by QOR_CAPTURE_DB, else capture.db in sys::configFolder().
std::string captureDbPath();

using DbValue = std::variant<std::monostate, int64_t, double, std::string>;

class CaptureDb {
 public:
  enum class Missing { Create, Refuse };
  // Opens the file and makes sure its schema exists. A missing file is created
  // (mode 0600) with Missing::Create, and raises ORV_E_DATABASE with Refuse.
  explicit CaptureDb(const std::string& path, Missing missing = Missing::Create);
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

  // One statement with its parameters bound in order; the rows it yields.
  std::vector<std::vector<DbValue>> query(const std::string& sql, const std::vector<DbValue>& params = {});
  // A statement that yields no rows; returns the number of rows it changed.
  int64_t run(const std::string& sql, const std::vector<DbValue>& params = {});
  int64_t lastId();

  void begin();
  void commit();
  void rollback();
  bool inTransaction();

 private:
  [[noreturn]] void fail(const std::string& what);
  void createSchema();

  std::string path_;
  std::string owner_;
  sqlite3* db_ = nullptr;
};

// Reading a column of a result row.
int64_t dbInt(const DbValue& v);
double dbReal(const DbValue& v);
std::string dbText(const DbValue& v);

}  // namespace orvane
