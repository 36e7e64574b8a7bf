// The capture database's connection, schema and bound statements.
#include "Platform/OrvaneCapture/CaptureDb.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>

#include "Platform/Runtime/Error.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Machine.h"

namespace orvane {
namespace {

// Every table the capture product keeps. Names of batch classes, document classes
// and scripts are exact (binary collation), as the tools compare them.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS users(name TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS batch_classes(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, description TEXT NOT NULL DEFAULT '',
  allow_non_image INTEGER NOT NULL DEFAULT 0, keep_script_open INTEGER NOT NULL DEFAULT 0,
  release_mode INTEGER NOT NULL DEFAULT 0, stamp REAL NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS doc_classes(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE IF NOT EXISTS batch_class_docs(batch_class_id INTEGER NOT NULL, doc_class_id INTEGER NOT NULL,
  PRIMARY KEY(batch_class_id, doc_class_id));
CREATE TABLE IF NOT EXISTS form_types(id INTEGER PRIMARY KEY, doc_class_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS index_fields(id INTEGER PRIMARY KEY, doc_class_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS batch_fields(id INTEGER PRIMARY KEY, batch_class_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS queues(id INTEGER PRIMARY KEY, batch_class_id INTEGER NOT NULL, process_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS capture_values(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE IF NOT EXISTS image_types(id INTEGER PRIMARY KEY, description TEXT UNIQUE NOT NULL, type INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS release_scripts(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, mode_flag INTEGER NOT NULL DEFAULT 0,
  release_version TEXT NOT NULL DEFAULT '', setup_version TEXT NOT NULL DEFAULT '',
  supports_non_image INTEGER NOT NULL DEFAULT 0, remain_loaded INTEGER NOT NULL DEFAULT 0,
  prog_id TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS release_setups(id INTEGER PRIMARY KEY, batch_class_id INTEGER NOT NULL, doc_class_id INTEGER NOT NULL,
  script_id INTEGER, saved INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT '', user_name TEXT NOT NULL DEFAULT '', password TEXT NOT NULL DEFAULT '',
  connect_string TEXT NOT NULL DEFAULT '', table_name TEXT NOT NULL DEFAULT '', image_file_path TEXT NOT NULL DEFAULT '',
  text_file_path TEXT NOT NULL DEFAULT '', storage_type INTEGER NOT NULL DEFAULT 0, image_type INTEGER NOT NULL DEFAULT 0,
  skip_first_page INTEGER NOT NULL DEFAULT 0, UNIQUE(batch_class_id, doc_class_id));
CREATE TABLE IF NOT EXISTS setup_properties(id INTEGER PRIMARY KEY, setup_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS setup_links(id INTEGER PRIMARY KEY, setup_id INTEGER NOT NULL, source TEXT NOT NULL,
  source_type INTEGER NOT NULL, destination TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS batches(id INTEGER PRIMARY KEY, name TEXT NOT NULL, batch_class_id INTEGER NOT NULL,
  state INTEGER NOT NULL, process_id INTEGER NOT NULL, locked_by TEXT, stamp REAL NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS documents(id INTEGER PRIMARY KEY, batch_id INTEGER NOT NULL, number INTEGER NOT NULL,
  form_type_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS document_values(document_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(document_id, name));
CREATE TABLE IF NOT EXISTS batch_values(batch_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(batch_id, name));
CREATE TABLE IF NOT EXISTS pages(id INTEGER PRIMARY KEY, batch_id INTEGER NOT NULL, document_id INTEGER,
  extension TEXT NOT NULL DEFAULT 'tif');
)SQL";

// "<computer>|<pid>|<counter>:<random>": the computer and process tell whether the
// holder still runs; the rest makes each connection's token unique.
std::string newOwnerToken() {
  static std::atomic<uint64_t> counter{0};
  std::random_device rd;
  return sys::computerName() + "|" + std::to_string(getpid()) + "|" + std::to_string(++counter) + ":" +
         std::to_string(rd()) + std::to_string(rd());
}

// Creates the database file private to the user before the database library
// opens it; the library gives its journal the file's mode.
void createPrivateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

// Frees a prepared statement on every path out.
struct Statement {
  sqlite3_stmt* s = nullptr;
  ~Statement() { sqlite3_finalize(s); }
};

}  // namespace

std::string captureDbPath() {
  if (const char* p = std::getenv("QOR_CAPTURE_DB"); p && *p) return p;
  return sys::configFolder() + "/capture.db";
}

CaptureDb::CaptureDb(const std::string& path, Missing missing) : path_(path), owner_(newOwnerToken()) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (missing == Missing::Refuse) {
      rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: there is no database file " + path);
    }
    createPrivateFile(path);
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string what = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: cannot open " + path + " (" + what + ")");
  }
  // Another process holding the file waits us briefly instead of failing at once.
  sqlite3_busy_timeout(db_, 5000);
  try {
    createSchema();
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

CaptureDb::~CaptureDb() { sqlite3_close(db_); }

bool CaptureDb::holderIsGone(const std::string& token) {
  size_t first = token.find('|');
  size_t second = first == std::string::npos ? first : token.find('|', first + 1);
  if (second == std::string::npos || token.substr(0, first) != sys::computerName()) return false;
  const std::string pidText = token.substr(first + 1, second - first - 1);
  if (pidText.empty() || pidText.size() > 9 || pidText.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  pid_t pid = static_cast<pid_t>(std::stol(pidText));
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void CaptureDb::fail(const std::string& what) {
  rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: " + what + " (" + sqlite3_errmsg(db_) + ")");
}

void CaptureDb::createSchema() {
  // Fixed text of this file, no outside value in it.
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) fail("cannot create the schema");
  // A file made before release scripts named their class gets the column, empty.
  bool hasProgId = false;
  for (const auto& column : query("PRAGMA table_info(release_scripts)")) hasProgId |= dbText(column.at(1)) == "prog_id";
  if (!hasProgId) run("ALTER TABLE release_scripts ADD COLUMN prog_id TEXT NOT NULL DEFAULT ''");
}

std::vector<std::vector<DbValue>> CaptureDb::query(const std::string& sql, const std::vector<DbValue>& params) {
  Statement st;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st.s, nullptr) != SQLITE_OK) {
    fail("cannot prepare a statement");
  }
  for (size_t i = 0; i < params.size(); ++i) {
    int at = static_cast<int>(i + 1);
    int rc = std::visit(
        [&](const auto& v) -> int {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) return sqlite3_bind_null(st.s, at);
          if constexpr (std::is_same_v<T, int64_t>) return sqlite3_bind_int64(st.s, at, v);
          if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(st.s, at, v);
          if constexpr (std::is_same_v<T, std::string>) {
            return sqlite3_bind_text(st.s, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
          }
        },
        params[i]);
    if (rc != SQLITE_OK) fail("cannot bind a value");
  }
  std::vector<std::vector<DbValue>> rows;
  for (;;) {
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail("a statement failed");
    std::vector<DbValue>& row = rows.emplace_back();
    for (int c = 0, n = sqlite3_column_count(st.s); c < n; ++c) {
      switch (sqlite3_column_type(st.s, c)) {
        case SQLITE_INTEGER: row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st.s, c))); break;
        case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st.s, c)); break;
        case SQLITE_NULL: row.emplace_back(std::monostate{}); break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, c));
          row.emplace_back(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st.s, c))));
        }
      }
    }
  }
  return rows;
}

int64_t CaptureDb::run(const std::string& sql, const std::vector<DbValue>& params) {
  query(sql, params);
  return sqlite3_changes64(db_);
}

int64_t CaptureDb::lastId() { return sqlite3_last_insert_rowid(db_); }

// IMMEDIATE takes the write lock at once, so two writers never deadlock halfway.
void CaptureDb::begin() { run("BEGIN IMMEDIATE"); }
void CaptureDb::commit() { run("COMMIT"); }
void CaptureDb::rollback() { run("ROLLBACK"); }
bool CaptureDb::inTransaction() { return sqlite3_get_autocommit(db_) == 0; }

int64_t dbInt(const DbValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  return 0;
}
double dbReal(const DbValue& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  return 0;
}
std::string dbText(const DbValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  return {};
}

}  // namespace orvane
