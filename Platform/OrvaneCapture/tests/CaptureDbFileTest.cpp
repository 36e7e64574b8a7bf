// The capture database file itself: which files are taken as a capture database,
// which are refused (and left exactly as they were), how a new one is made whole
// or not at all, how a database written before the file carried its mark is
// brought up to date, and ids that are never handed out twice.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "Platform/OrvaneCapture/BatchDatabase.h"
#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/OrvaneCapture/tests/Raised.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace orvane::testing {
namespace {

// Runs SQL on a file through SQLite itself, as another program would.
void sqliteRun(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::string errorText(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Error& e) {
    return std::to_string(e.number()) + " " + e.description();
  }
  return "no error";
}

// The schema this project wrote before a capture database carried its mark:
// ids reused after deletes, and release scripts without the class they name.
const char* const kSchemaBeforeTheMark = R"SQL(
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
  supports_non_image INTEGER NOT NULL DEFAULT 0, remain_loaded INTEGER NOT NULL DEFAULT 0);
CREATE TABLE release_setups(id INTEGER PRIMARY KEY, batch_class_id INTEGER NOT NULL, doc_class_id INTEGER NOT NULL,
  script_id INTEGER, saved INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT '', user_name TEXT NOT NULL DEFAULT '', password TEXT NOT NULL DEFAULT '',
  connect_string TEXT NOT NULL DEFAULT '', table_name TEXT NOT NULL DEFAULT '', image_file_path TEXT NOT NULL DEFAULT '',
  text_file_path TEXT NOT NULL DEFAULT '', storage_type INTEGER NOT NULL DEFAULT 0, image_type INTEGER NOT NULL DEFAULT 0,
  skip_first_page INTEGER NOT NULL DEFAULT 0, UNIQUE(batch_class_id, doc_class_id));
CREATE TABLE setup_properties(id INTEGER PRIMARY KEY, setup_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL);
CREATE TABLE setup_links(id INTEGER PRIMARY KEY, setup_id INTEGER NOT NULL, source TEXT NOT NULL,
  source_type INTEGER NOT NULL, destination TEXT NOT NULL);
CREATE TABLE batches(id INTEGER PRIMARY KEY, name TEXT NOT NULL, batch_class_id INTEGER NOT NULL,
  state INTEGER NOT NULL, process_id INTEGER NOT NULL, locked_by TEXT, stamp REAL NOT NULL DEFAULT 0);
CREATE TABLE documents(id INTEGER PRIMARY KEY, batch_id INTEGER NOT NULL, number INTEGER NOT NULL,
  form_type_id INTEGER NOT NULL);
CREATE TABLE document_values(document_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(document_id, name));
CREATE TABLE batch_values(batch_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(batch_id, name));
CREATE TABLE pages(id INTEGER PRIMARY KEY, batch_id INTEGER NOT NULL, document_id INTEGER,
  extension TEXT NOT NULL DEFAULT 'tif');
)SQL";

class CaptureDbFileTest : public ::testing::Test {
 protected:
  // A batch of the seeded class with one document; returns the document's id.
  int64_t batchWithADocument(const std::string& name) {
    auto login = loggedIn(files_.path);
    auto admin = login->OpenAdminDatabase();
    auto batches = login->OpenBatchDatabase();
    auto accounts = itemAs<BatchDef>(admin->BatchDefs(), rt::Variant("Accounts"));
    auto form = itemAs<FormDef>(itemAs<DocDef>(accounts->DocDefs(), rt::Variant("Invoices"))->FormDefs(),
                                rt::Variant("Invoice Form"));
    auto batch = batches->CreateBatch(accounts, name);
    batch->AddDocument(form);
    batches->UnlockBatch(batch, kBatchReady, kDispositionStay);
    CaptureDb db(files_.path);
    return dbInt(db.query("SELECT d.id FROM documents d JOIN batches b ON b.id=d.batch_id WHERE b.name=?", {name})
                     .at(0)
                     .at(0));
  }
  void deleteBatch(const std::string& name) {
    auto batches = loggedIn(files_.path)->OpenBatchDatabase();
    auto locked = batches->LockBatch(batches->FindBatch(name), kProcessScan);
    ASSERT_TRUE(locked);
    batches->DeleteBatch(locked, kDeleteByUser);
  }

  CaptureDbFiles files_;
};

// The released PDF is named by the document id: a new document after a deleted
// batch must not take the id (and so the PDF) of a document released before.
TEST_F(CaptureDbFileTest, ADocumentIdIsNeverHandedOutTwice) {
  seedDefault(files_.path);
  const int64_t first = batchWithADocument("One");
  deleteBatch("One");
  const int64_t second = batchWithADocument("Two");
  EXPECT_GT(second, first);
  deleteBatch("Two");
  // Also across a new connection (the high-water mark lives in the file).
  EXPECT_GT(batchWithADocument("Three"), second);
}

TEST_F(CaptureDbFileTest, FilesThatAreNoCaptureDatabaseAreRefusedNamingThemAndLeftAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* why;
  };
  const Case cases[] = {
      {"text", [](const std::string& p) { sys::writeFile(p, "Dear customer,\nthis is a letter.\n"); },
       "is not a capture database (file is not a database)"},
      {"empty file", [](const std::string& p) { sys::writeFile(p, ""); }, "is not a capture database"},
      {"another program's database",
       [](const std::string& p) { sqliteRun(p, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"); },
       "is not a capture database"},
      {"the capture tables and one more",
       [](const std::string& p) { sqliteRun(p, std::string(kSchemaBeforeTheMark) + "CREATE TABLE extra(x);"); },
       "is not a capture database"},
      {"another application's mark",
       [](const std::string& p) { sqliteRun(p, std::string(kSchemaBeforeTheMark) + "PRAGMA application_id=1234;"); },
       "is not a capture database"},
      {"a damaged capture database",
       [](const std::string& p) {
         CaptureDb::createNew(p, [](CaptureDb& db) { CaptureDbSeed(db).addBatchClass(accountsClass()); });
         std::filesystem::resize_file(p, 4096);  // its first page only
       },
       "is a damaged capture database (database disk image is malformed)"},
      {"a newer capture database",
       [](const std::string& p) {
         CaptureDb::createNew(p, {});
         sqliteRun(p, "PRAGMA user_version=99;");
       },
       "was made by a newer version of the capture database (version 99)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = sys::joinPath(files_.folder, std::string("foreign-") + std::to_string(&c - cases) + ".db");
    c.make(path);
    const std::string before = sys::readFile(path);
    const std::string expected = "-2147209200 Capture database: the file " + path + " " + c.why;
    EXPECT_EQ(errorText([&] { CaptureDb db(path, CaptureDb::Missing::Refuse); }), expected);
    EXPECT_EQ(errorText([&] { CaptureDb db(path, CaptureDb::Missing::Create); }), expected);
    EXPECT_EQ(errorText([&] { newDbLogin(path)->Login(kUser, kPassword); }), expected);
    EXPECT_EQ(sys::readFile(path), before);
    EXPECT_FALSE(sys::fileExists(path + "-journal"));
  }
}

// Another program's database whose last changes are still in its write-ahead log
// (the program ended without closing it): opening it for a look must not move
// that log into the file, nor remove it.
TEST_F(CaptureDbFileTest, AForeignDatabaseWithItsLogPendingIsJudgedWithoutTouchingEither) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    const bool made = sqlite3_open(files_.path.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db,
                                   "PRAGMA journal_mode=WAL; CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                                   "INSERT INTO notes(text) VALUES('kept in the log');",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
    _exit(made ? 0 : 1);  // ends without closing, as a program that was stopped
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string log = files_.path + "-wal";
  ASSERT_TRUE(sys::fileExists(log));
  const std::string fileBefore = sys::readFile(files_.path), logBefore = sys::readFile(log);
  EXPECT_EQ(errorText([&] { newDbLogin(files_.path)->Login(kUser, kPassword); }),
            "-2147209200 Capture database: the file " + files_.path + " is not a capture database");
  EXPECT_EQ(sys::readFile(files_.path), fileBefore);
  ASSERT_TRUE(sys::fileExists(log));
  EXPECT_EQ(sys::readFile(log), logBefore);
}

// Another process writing the database while this one logs in: a login waits
// for the writer as every reader does and is never told the file is damaged. The
// writer makes the file grow by many pages per transaction: its header names the
// new size before the pages are there, which a reader that ignored the writer's
// locks would take for a damaged file.
TEST_F(CaptureDbFileTest, LoginsWhileAnotherProcessWritesAreNeverRefused) {
  seedDefault(files_.path);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(ready[0]);
    int failed = 0;
    try {
      CaptureDb db(files_.path, CaptureDb::Missing::Refuse);
      db.run("PRAGMA synchronous=OFF");  // its time goes into writing pages, not into waiting for the disk
      const std::string text(512 * 1024, 'x');
      for (int64_t round = 0; round < 20000; ++round) {  // until the logins are done
        db.run("INSERT INTO document_values(document_id, name, value) VALUES(?, 'Notes', ?)", {round, text});
        if (round % 8 == 7) {
          db.run("DELETE FROM document_values");
          db.run("VACUUM");  // gives the pages back, so that the next rounds grow the file again
        }
        if (round == 0) (void)!::write(ready[1], "w", 1);
        if (::getppid() == 1) break;
      }
    } catch (const rt::Error&) {
      failed = 1;
    }
    _exit(failed);
  }
  ::close(ready[1]);
  char started = 0;
  ASSERT_EQ(::read(ready[0], &started, 1), 1);
  ::close(ready[0]);
  std::vector<std::string> refused;
  for (int i = 0; i < 150; ++i) {
    const std::string error = errorText([&] { newDbLogin(files_.path)->Login(kUser, kPassword); });
    if (error != "no error") refused.push_back(error);
  }
  int status = 0;
  EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer stopped before the logins did";
  ::kill(writer, SIGTERM);
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_EQ(refused, std::vector<std::string>{});
  // The file is whole: SQLite's own check finds nothing.
  CaptureDb db(files_.path, CaptureDb::Missing::Refuse);
  EXPECT_EQ(dbText(db.query("PRAGMA integrity_check").at(0).at(0)), "ok");
}

// Leaves a change unfinished in `path`, as a writer that was killed: a child
// process writes more than its cache holds (so pages reach the file and the
// journal is needed to undo them) and ends without committing.
void leaveUnfinishedChange(const std::string& path) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    const bool wrote =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db,
                     "PRAGMA cache_size=2; BEGIN; CREATE TABLE IF NOT EXISTS scratch(x);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                     "INSERT INTO scratch SELECT randomblob(400) FROM n;",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    _exit(wrote ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(sys::fileExists(path + "-journal"));
}

// A writer that ended halfway leaves a journal: in a capture database the change is
// rolled back and the login goes on with the file as it was before; another
// program's file is refused, and neither it nor its journal is touched.
TEST_F(CaptureDbFileTest, AChangeLeftUnfinishedIsRolledBackInOursAndLeftInAForeignFile) {
  seedDefault(files_.path);
  leaveUnfinishedChange(files_.path);
  EXPECT_EQ(errorText([&] { loggedIn(files_.path); }), "no error");
  EXPECT_FALSE(sys::fileExists(files_.path + "-journal"));
  {
    CaptureDb db(files_.path, CaptureDb::Missing::Refuse);
    EXPECT_EQ(db.query("SELECT name FROM sqlite_master WHERE name='scratch'").size(), 0u);
    EXPECT_EQ(dbText(db.query("PRAGMA integrity_check").at(0).at(0)), "ok");
  }

  const std::string foreign = sys::joinPath(files_.folder, "notes.db");
  sqliteRun(foreign, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes(text) VALUES('kept');");
  leaveUnfinishedChange(foreign);
  const std::string fileBefore = sys::readFile(foreign), journalBefore = sys::readFile(foreign + "-journal");
  EXPECT_EQ(errorText([&] { newDbLogin(foreign)->Login(kUser, kPassword); }).find(
                "-2147209200 Capture database: the file " + foreign + " is not a capture database"),
            0u);
  EXPECT_EQ(sys::readFile(foreign), fileBefore);
  EXPECT_EQ(sys::readFile(foreign + "-journal"), journalBefore);
}

// A database this project wrote before the mark existed holds exactly the capture
// tables: it is marked, keeps its rows, and from then on never hands out an id
// again, counting on from the highest it holds.
TEST_F(CaptureDbFileTest, ADatabaseFromBeforeTheMarkIsMarkedAndKeepsItsRows) {
  sqliteRun(files_.path, std::string(kSchemaBeforeTheMark) + R"SQL(
INSERT INTO release_scripts(name) VALUES('Text Release');
INSERT INTO batches(id, name, batch_class_id, state, process_id) VALUES(7, 'Old', 1, 2, 7);
INSERT INTO documents(id, batch_id, number, form_type_id) VALUES(1, 7, 1, 1), (2, 7, 2, 1), (3, 7, 3, 1);
)SQL");
  {
    CaptureDb db(files_.path, CaptureDb::Missing::Refuse);
    EXPECT_EQ(dbInt(db.query("PRAGMA application_id").at(0).at(0)), 0x514F5243);
    EXPECT_EQ(dbInt(db.query("PRAGMA user_version").at(0).at(0)), 1);
    EXPECT_EQ(db.query("SELECT id FROM documents ORDER BY id").size(), 3u);
    EXPECT_EQ(dbText(db.query("SELECT prog_id FROM release_scripts").at(0).at(0)), "");
    db.run("DELETE FROM documents WHERE id=3");
    db.run("INSERT INTO documents(batch_id, number, form_type_id) VALUES(7, 3, 1)");
    EXPECT_EQ(db.lastId(), 4);
    db.run("DELETE FROM batches WHERE id=7");
    db.run("INSERT INTO batches(name, batch_class_id, state, process_id) VALUES('New', 1, 2, 7)");
    EXPECT_EQ(db.lastId(), 8);
  }
  // Opened again, it is taken as it is.
  CaptureDb again(files_.path, CaptureDb::Missing::Refuse);
  EXPECT_EQ(dbText(again.query("SELECT name FROM batches").at(0).at(0)), "New");
}

// A new database appears whole or not at all: what fails while it is filled
// leaves no file at its path (nor beside it), and a file that is there already is
// never replaced.
TEST_F(CaptureDbFileTest, ANewDatabaseIsMadeWholeOrNotAtAll) {
  const rt::Error failure(rt::err::PathFileAccess, "test", "the sample content failed");
  EXPECT_EQ(raised([&] {
              CaptureDb::createNew(files_.path, [&](CaptureDb& db) {
                CaptureDbSeed(db).addUser(kUser, kPassword);
                throw failure;
              });
            }),
            rt::err::PathFileAccess);
  EXPECT_TRUE(sys::listFolder(files_.folder).empty());

  CaptureDb::createNew(files_.path, [&](CaptureDb& db) { CaptureDbSeed(db).addUser(kUser, kPassword); });
  EXPECT_NO_THROW(loggedIn(files_.path));
  const std::string made = sys::readFile(files_.path);
  EXPECT_EQ(raised([&] { CaptureDb::createNew(files_.path, {}); }), ORV_E_DATABASE);
  EXPECT_EQ(sys::readFile(files_.path), made);
  EXPECT_EQ(sys::listFolder(files_.folder).size(), 1u);
}

// A full disk is named as such, with the database it was writing: while a new one
// is made (nothing is left behind) and while an existing one is written (it keeps
// what it held).
TEST_F(CaptureDbFileTest, AFullDiskIsSaidNamingTheDatabase) {
  {
    sys::ScopedFault full(sys::Fault::DiskFull, files_.folder);
    EXPECT_EQ(errorText([&] { CaptureDb::createNew(files_.path, {}); }),
              "-2147209200 Capture database " + files_.path + ": a statement failed (the disk is full)");
    EXPECT_TRUE(sys::listFolder(files_.folder).empty());
  }
  seedDefault(files_.path);
  {
    sys::ScopedFault full(sys::Fault::DiskFull, files_.folder);
    EXPECT_EQ(errorText([&] {
                CaptureDbSeed(files_.path).addBatchClass({"Large", std::string(20000, 'x'), {{"Notes", {"Note"}, {}}}, {}, {1, 7}});
              }),
              "-2147209200 Capture database " + files_.path + ": a statement failed (the disk is full)");
  }
  EXPECT_NO_THROW(loggedIn(files_.path));
  CaptureDb db(files_.path, CaptureDb::Missing::Refuse);
  EXPECT_EQ(db.query("SELECT id FROM batch_classes WHERE name='Large'").size(), 0u);
}

// What a first start ended halfway left beside the database (its new file and that
// file's journal) goes at the next start once its process no longer runs; a running
// process's files, look-alike names and links stay.
TEST_F(CaptureDbFileTest, LeftoversOfAnEndedFirstStartAreRemovedAtTheNextStart) {
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string endedStart = files_.path + ".new-" + std::to_string(ended) + "-1234567";
  const std::string running = files_.path + ".new-" + std::to_string(getpid()) + "-42";
  const std::vector<std::string> gone = {endedStart, endedStart + "-journal"};
  const std::vector<std::string> kept = {running, running + "-journal", files_.path + ".new-" + std::to_string(ended),
                                         files_.path + ".new-" + std::to_string(ended) + "-12x",
                                         files_.path + ".old-" + std::to_string(ended) + "-1"};
  const std::string outside = sys::joinPath(files_.folder, "outside.txt");
  sys::writeFile(outside, "a file a link points to");
  const std::string link = files_.path + ".new-" + std::to_string(ended) + "-7";
  ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
  for (const std::string& f : gone) sys::writeFile(f, "half made");
  for (const std::string& f : kept) sys::writeFile(f, "kept");
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "a database is there" : "a first start again");
    if (exists) {
      for (const std::string& f : gone) sys::writeFile(f, "half made");
      EXPECT_NO_THROW(loggedIn(files_.path));
    } else {
      seedDefault(files_.path);
    }
    for (const std::string& f : gone) EXPECT_FALSE(sys::fileExists(f)) << f;
    for (const std::string& f : kept) EXPECT_EQ(sys::readFile(f), "kept") << f;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(sys::readFile(outside), "a file a link points to");
  }
}

TEST_F(CaptureDbFileTest, AFolderAtTheDatabasePathIsRefusedAndNothingIsMade) {
  sys::createFolders(files_.path);
  const std::string expected = "-2147209200 Capture database: " + files_.path + " is a folder, not a database file";
  EXPECT_EQ(errorText([&] { CaptureDb::exists(files_.path); }), expected);
  EXPECT_EQ(errorText([&] { CaptureDb db(files_.path, CaptureDb::Missing::Create); }), expected);
  EXPECT_EQ(errorText([&] { newDbLogin(files_.path)->Login(kUser, kPassword); }), expected);
  EXPECT_EQ(sys::listFolder(files_.folder).size(), 1u);
  EXPECT_TRUE(sys::listFolder(files_.path).empty());
}

}  // namespace
}  // namespace orvane::testing
