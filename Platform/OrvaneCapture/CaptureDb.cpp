// The capture database's connection, schema and bound statements.
#include "Platform/OrvaneCapture/CaptureDb.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

#include "Platform/OrvaneCapture/FaultVfs.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace orvane {
namespace {

// The tables whose ids name files and released output: an id once handed out
// is never handed out again in the database's life (AUTOINCREMENT), so a new
// document never takes the released PDF or the page images of a deleted one.
const char* const kBatchesTable = R"SQL(batches(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,
  batch_class_id INTEGER NOT NULL, state INTEGER NOT NULL, process_id INTEGER NOT NULL, locked_by TEXT,
  stamp REAL NOT NULL DEFAULT 0))SQL";
const char* const kDocumentsTable = R"SQL(documents(id INTEGER PRIMARY KEY AUTOINCREMENT, batch_id INTEGER NOT NULL,
  number INTEGER NOT NULL, form_type_id INTEGER NOT NULL))SQL";
const char* const kPagesTable = R"SQL(pages(id INTEGER PRIMARY KEY AUTOINCREMENT, batch_id INTEGER NOT NULL,
  document_id INTEGER, extension TEXT NOT NULL DEFAULT 'tif'))SQL";

// Every table the capture product keeps. Names of batch classes, document classes
// and scripts are exact (binary collation), as the tools compare them.
std::string schema() {
  return std::string(R"SQL(
CREATE TABLE users(name TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL);
CREATE TABLE batch_classes(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, description TEXT NOT NULL DEFAULT '',
  allow_non_image INTEGER NOT NULL DEFAULT 0, keep_script_open INTEGER NOT NULL DEFAULT 0,
  release_mode INTEGER NOT NULL DEFAULT 0, stamp REAL NOT NULL DEFAULT 0);
CREATE TABLE doc_classes(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE batch_class_docs(batch_class_id INTEGER NOT NULL, doc_class_id INTEGER NOT NULL,
  PRIMARY KEY(batch_class_id, doc_class_id));
CREATE TABLE form_types(id INTEGER PRIMARY KEY, doc_class_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE index_fields(id INTEGER PRIMARY KEY, doc_class_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE batch_fields(id INTEGER PRIMARY KEY, batch_class_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE queues(id INTEGER PRIMARY KEY, batch_class_id INTEGER NOT NULL, process_id INTEGER NOT NULL);
CREATE TABLE capture_values(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE image_types(id INTEGER PRIMARY KEY, description TEXT UNIQUE NOT NULL, type INTEGER NOT NULL);
CREATE TABLE release_scripts(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, mode_flag INTEGER NOT NULL DEFAULT 0,
  release_version TEXT NOT NULL DEFAULT '', setup_version TEXT NOT NULL DEFAULT '',
  supports_non_image INTEGER NOT NULL DEFAULT 0, remain_loaded INTEGER NOT NULL DEFAULT 0,
  prog_id TEXT NOT NULL DEFAULT '');
CREATE TABLE release_setups(id INTEGER PRIMARY KEY, batch_class_id INTEGER NOT NULL, doc_class_id INTEGER NOT NULL,
  script_id INTEGER, saved INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT '', user_name TEXT NOT NULL DEFAULT '', password TEXT NOT NULL DEFAULT '',
  connect_string TEXT NOT NULL DEFAULT '', table_name TEXT NOT NULL DEFAULT '', image_file_path TEXT NOT NULL DEFAULT '',
  text_file_path TEXT NOT NULL DEFAULT '', storage_type INTEGER NOT NULL DEFAULT 0, image_type INTEGER NOT NULL DEFAULT 0,
  skip_first_page INTEGER NOT NULL DEFAULT 0, UNIQUE(batch_class_id, doc_class_id));
CREATE TABLE setup_properties(id INTEGER PRIMARY KEY, setup_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL);
CREATE TABLE setup_links(id INTEGER PRIMARY KEY, setup_id INTEGER NOT NULL, source TEXT NOT NULL,
  source_type INTEGER NOT NULL, destination TEXT NOT NULL);
CREATE TABLE document_values(document_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(document_id, name));
CREATE TABLE batch_values(batch_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(batch_id, name));
)SQL") + "CREATE TABLE " + kBatchesTable + ";\nCREATE TABLE " + kDocumentsTable + ";\nCREATE TABLE " + kPagesTable + ";\n";
}

// The tables a capture database holds, and only those: a file made by this
// project before the mark existed is recognised by them.
const std::set<std::string> kTableNames = {
    "users",         "batch_classes",    "doc_classes",     "batch_class_docs", "form_types",
    "index_fields",  "batch_fields",     "queues",          "capture_values",   "image_types",
    "release_scripts", "release_setups", "setup_properties", "setup_links",     "batches",
    "documents",     "document_values",  "batch_values",    "pages"};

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
bool createPrivateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A name beside `path` for the new database while it is made: "<name>.new-<pid>-<n>".
constexpr const char* kNewMark = ".new-";
std::string temporaryNameBeside(const std::string& path) {
  std::random_device rd;
  return path + kNewMark + std::to_string(getpid()) + "-" + std::to_string(rd());
}

// The process a leftover of a new database names, when `entry` is exactly such a
// file of the database `base` ("<base>.new-<pid>-<n>", or that and "-journal").
std::optional<pid_t> makerOfLeftover(const std::string& entry, const std::string& base) {
  const std::string head = base + kNewMark;
  if (entry.compare(0, head.size(), head) != 0) return std::nullopt;
  std::string rest = entry.substr(head.size());
  const std::string journal = "-journal";
  if (rest.size() > journal.size() && rest.compare(rest.size() - journal.size(), journal.size(), journal) == 0)
    rest.resize(rest.size() - journal.size());
  const size_t dash = rest.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const std::string pid = rest.substr(0, dash), n = rest.substr(dash + 1);
  const auto digits = [](const std::string& t) {
    return !t.empty() && t.size() <= 10 && t.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(pid) || !digits(n) || pid.size() > 9) return std::nullopt;
  return static_cast<pid_t>(std::stol(pid));
}

// A first start ended halfway leaves its new database and journal beside `path`:
// they are removed once their process no longer runs (a running one may be making
// the database now). Only regular files of exactly that name go, never a link;
// what cannot be removed stays, as it only takes room.
void removeLeftoversOfEndedStarts(const std::string& path) {
  const std::string folder = sys::parentFolder(path);
  const std::string base = sys::fileNameOf(path);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> maker = makerOfLeftover(entry->d_name, base);
    if (!maker || *maker <= 0 || !(::kill(*maker, 0) != 0 && errno == ESRCH)) continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// Whether the file's header is a SQLite header holding the capture database's
// application id (four bytes, most significant first, at offset 68).
bool headerCarriesMark(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  unsigned char header[72] = {};
  const bool read = ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
  ::close(fd);
  if (!read || std::memcmp(header, "SQLite format 3", 16) != 0) return false;
  const int64_t id = (int64_t{header[68]} << 24) | (header[69] << 16) | (header[70] << 8) | header[71];
  return id == kCaptureDbApplicationId;
}

void removeDatabaseFiles(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink((path + "-journal").c_str());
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

CaptureDb::CaptureDb(const std::string& path, Missing missing) : path_(path), shown_(path), owner_(newOwnerToken()) {
  removeLeftoversOfEndedStarts(path);
  if (!exists(path)) {
    if (missing == Missing::Refuse) {
      rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: there is no database file " + path);
    }
    createNew(path, {});
  }
  open(Fresh::No);
}

CaptureDb::CaptureDb(const std::string& path, Fresh, const std::string& shownAs)
    : path_(path), shown_(shownAs), owner_(newOwnerToken()) {
  open(Fresh::Yes);
}

bool CaptureDb::exists(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: " + path + " is a folder, not a database file");
  }
  return true;
}

void CaptureDb::removeLeftovers(const std::string& path) { removeLeftoversOfEndedStarts(path); }

void CaptureDb::connect(const std::string& name, int flags) {
  if (sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, faultAwareVfs()) != SQLITE_OK) {
    std::string what = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: cannot open " + shown_ + " (" + what + ")");
  }
  // Another process holding the file waits us briefly instead of failing at once.
  sqlite3_busy_timeout(db_, 5000);
}

template <class F>
auto CaptureDb::closingOnFailure(F&& work) {
  try {
    return work();
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

void CaptureDb::open(Fresh fresh) {
  if (fresh == Fresh::Yes) {
    connect(path_, SQLITE_OPEN_READWRITE);
    closingOnFailure([&] { createSchema(); });
    return;
  }
  // The file is judged through a read-only connection that takes SQLite's locks as
  // every reader does: a writer of another process is waited for, never read half
  // way. It rolls back no journal and writes nothing (no log moved into the file),
  // so a file that is not ours is left exactly as it was.
  connect(path_, SQLITE_OPEN_READONLY);
  const Judged judged = closingOnFailure([&] { return judgeMark(); });
  sqlite3_close(db_);
  db_ = nullptr;
  connect(path_, SQLITE_OPEN_READWRITE);
  closingOnFailure([&] {
    // Our own file with a change left unfinished by a writer that ended: the
    // read-write connection rolls it back as it reads, then judges it again.
    if (judged == Judged::ToUpgrade || (judged == Judged::Unfinished && judgeMark() == Judged::ToUpgrade)) upgrade();
  });
}

void CaptureDb::createNew(const std::string& path, const std::function<void(CaptureDb&)>& fill) {
  removeLeftoversOfEndedStarts(path);
  const std::string temporary = temporaryNameBeside(path);
  if (!createPrivateFile(temporary)) {
    const int error = errno;
    rt::raise(ORV_E_DATABASE, "OrvDB",
              "Capture database: cannot create " + path + " (" + std::strerror(error) + ")");
  }
  try {
    {
      CaptureDb db(temporary, Fresh::Yes, path);
      if (fill) fill(db);
    }
    // Into place only when whole, and never over a file that appeared meanwhile
    // (a file system without the exclusive rename gets a link, which refuses too).
    int moved = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
      moved = ::link(temporary.c_str(), path.c_str());
      if (moved == 0) ::unlink(temporary.c_str());
    }
    if (moved != 0) {
      const int error = errno;
      rt::raise(ORV_E_DATABASE, "OrvDB",
                "Capture database: cannot create " + path + " (" + std::strerror(error) + ")");
    }
  } catch (...) {
    removeDatabaseFiles(temporary);
    throw;
  }
}

CaptureDb::~CaptureDb() { sqlite3_close(db_); }

namespace {

struct Holder {
  std::string computer;
  pid_t pid = 0;
};

// The computer and process a lock token names; none when it names no process.
std::optional<Holder> holderOf(const std::string& token) {
  size_t first = token.find('|');
  size_t second = first == std::string::npos ? first : token.find('|', first + 1);
  if (second == std::string::npos) return std::nullopt;
  const std::string pidText = token.substr(first + 1, second - first - 1);
  if (pidText.empty() || pidText.size() > 9 || pidText.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return Holder{token.substr(0, first), static_cast<pid_t>(std::stol(pidText))};
}

}  // namespace

bool CaptureDb::holderIsGone(const std::string& token) {
  const std::optional<Holder> holder = holderOf(token);
  if (!holder || holder->computer != sys::computerName()) return false;
  return holder->pid > 0 && ::kill(holder->pid, 0) != 0 && errno == ESRCH;
}

std::string CaptureDb::describeHolder(const std::string& token) {
  const std::optional<Holder> holder = holderOf(token);
  if (!holder || holder->pid <= 0 || holder->computer.empty()) return "another program";
  if (holder->computer == sys::computerName() && holder->pid == getpid()) return "this program";
  return "process " + std::to_string(holder->pid) + " on computer " + holder->computer;
}

void CaptureDb::fail(const std::string& what) {
  // The file is named: a damaged database must be found by the person told of it.
  const std::string why = sqlite3_errcode(db_) == SQLITE_FULL ? "the disk is full" : sqlite3_errmsg(db_);
  rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database " + shown_ + ": " + what + " (" + why + ")");
}

void CaptureDb::refuse(const std::string& why) {
  rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: the file " + shown_ + " " + why);
}

void CaptureDb::createSchema() {
  transaction([&] {
    // Fixed text of this file, no outside value in it.
    if (sqlite3_exec(db_, schema().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail("cannot create the schema");
    writeMark();
  });
}

void CaptureDb::writeMark() {
  run("PRAGMA application_id=" + std::to_string(kCaptureDbApplicationId));
  run("PRAGMA user_version=" + std::to_string(kCaptureDbVersion));
}

// The file's application id and schema version; none when a read-only connection
// finds a change that a writer left unfinished (a hot journal) in a file whose
// header carries the capture database's mark.
std::optional<std::pair<int64_t, int64_t>> CaptureDb::readMark() {
  Statement st;
  const std::string sql = "PRAGMA application_id";
  // A file that is no SQLite database, or a damaged one, fails here, before
  // anything is written; the mark in the file's header tells which it is. Only
  // SQLite's own verdict, under its locks, calls a file damaged: a file that is
  // busy or cannot be read is reported as such.
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK || sqlite3_step(st.s) != SQLITE_ROW) {
    const int code = sqlite3_extended_errcode(db_), kind = code & 0xFF;
    const bool ours = headerCarriesMark(path_);
    if (code == SQLITE_READONLY_ROLLBACK && ours) return std::nullopt;
    const std::string reason = std::string(" (") + sqlite3_errmsg(db_) + ")";
    // (Another program's file that needs a write before it can be read is not ours to write.)
    if (kind == SQLITE_CORRUPT || kind == SQLITE_NOTADB || (kind == SQLITE_READONLY && !ours))
      refuse((ours ? "is a damaged capture database" : "is not a capture database") + reason);
    fail("cannot read the file");
  }
  const int64_t application = sqlite3_column_int64(st.s, 0);
  return std::pair{application, dbInt(query("PRAGMA user_version").at(0).at(0))};
}

// Only a marked database is used as it is. One this project wrote before the mark
// existed is recognised by holding exactly the capture tables, and is to be
// brought up to date; any other file is refused.
CaptureDb::Judged CaptureDb::judgeMark() {
  const auto mark = readMark();
  if (!mark) return Judged::Unfinished;
  auto [application, version] = *mark;
  if (application == kCaptureDbApplicationId && version == kCaptureDbVersion) return Judged::Current;
  if (application == kCaptureDbApplicationId && version > kCaptureDbVersion) {
    refuse("was made by a newer version of the capture database (version " + std::to_string(version) + ")");
  }
  if (application != kCaptureDbApplicationId && (application != 0 || !holdsOnlyCaptureTables())) {
    refuse("is not a capture database");
  }
  return Judged::ToUpgrade;
}

void CaptureDb::upgrade() {
  transaction([&] {
    // Another process may have brought it up to date meanwhile.
    if (readMark().value().first != kCaptureDbApplicationId) upgradeUnmarked();
    writeMark();
  });
}

bool CaptureDb::holdsOnlyCaptureTables() {
  std::set<std::string> names;
  for (const auto& row : query("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))
    names.insert(dbText(row.at(0)));
  return names == kTableNames;
}

// A database from before the mark: release scripts get the column naming their
// class, and the tables whose ids name files keep their ids and never hand out one
// again, counting on from the highest held now.
void CaptureDb::upgradeUnmarked() {
  bool hasProgId = false;
  for (const auto& column : query("PRAGMA table_info(release_scripts)")) hasProgId |= dbText(column.at(1)) == "prog_id";
  if (!hasProgId) run("ALTER TABLE release_scripts ADD COLUMN prog_id TEXT NOT NULL DEFAULT ''");
  struct Rebuilt {
    const char* name;
    const char* definition;
    const char* columns;
  };
  const Rebuilt tables[] = {
      {"batches", kBatchesTable, "id, name, batch_class_id, state, process_id, locked_by, stamp"},
      {"documents", kDocumentsTable, "id, batch_id, number, form_type_id"},
      {"pages", kPagesTable, "id, batch_id, document_id, extension"},
  };
  for (const Rebuilt& t : tables) {
    const std::string name = t.name;
    run("ALTER TABLE " + name + " RENAME TO " + name + "_before_mark");
    run(std::string("CREATE TABLE ") + t.definition);
    run("INSERT INTO " + name + "(" + t.columns + ") SELECT " + t.columns + " FROM " + name + "_before_mark");
    run("DROP TABLE " + name + "_before_mark");
  }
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
// SQLite ends a transaction itself on some failures (a full disk): then there is
// nothing to roll back, and the failure stays the one reported.
void CaptureDb::abandon() noexcept {
  if (inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}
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
