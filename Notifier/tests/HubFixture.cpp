/*
 * Writes a hub folder tree and its xBase tables to disk for tests to run against. Row structs are
 * turned into text values, gathered in a table fixture, given index tags where the table has them,
 * and written below the hub's folder. The values are positional, so their order must match the
 * field lists in HubTables. The builder methods return the fixture itself so that calls can be
 * chained, and a table that no call asks for does not exist. The constructor creates the folders
 * first, because the tables are written into them.
 */
#include "Notifier/tests/HubFixture.h"

#include <cstdio>
#include <filesystem>

#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/XBase/Fixture.h"

namespace notifier::test {

namespace {

// Fixed notation with nine decimals keeps the fraction of a day: 45000.25 becomes
// "45000.250000000".
std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9f", v);
  return buf;
}

xb::TableFixture withTags(xb::TableFixture f, const std::vector<xb::TagDef>& tags) {
  for (const xb::TagDef& t : tags) f.tag(t.name, t.key, t.filter);
  return f;
}

// Leaves the tags to the caller, since active and finished documents share these fields but are
// indexed by different tag lists.
xb::TableFixture docLog(const std::vector<DocLogRow>& rows) {
  xb::TableFixture f(tables::docLogFields());
  for (const DocLogRow& r : rows) {
    if (r.blank) {
      // A blank row still takes a record number, so the rows after it keep their position in the
      // list.
      f.blankRow();
      continue;
    }
    f.row({r.docName, r.submitter, r.workflow, r.machine, number(r.start), number(r.finish), number(r.submitted),
           std::to_string(r.status), r.errors});
  }
  return f;
}

xb::TableFixture eventLog(const std::vector<EventRow>& rows) {
  xb::TableFixture f(tables::eventLogFields());
  for (const EventRow& r : rows) {
    if (r.blank) {
      f.blankRow();
      continue;
    }
    f.row({number(r.dateTime), r.docName, r.machine, r.creator, std::to_string(r.type), r.message, r.workflow});
  }
  return withTags(std::move(f), tables::eventLogTags());
}

}  // namespace

HubFixture::HubFixture() : path_(sys::createWorkingFolder("hub")) {
  for (const char* folder : {"WORKFLOWS", "SYSTEMLOG", "CONFIGS", "DICTIONARIES"}) sys::createFolders(at(folder));
}

HubFixture::~HubFixture() {
  // The error code form does not throw on a failed removal, which in a destructor would end the
  // test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

HubFixture& HubFixture::workflow(const WorkflowSpec& def) {
  const std::string wf = "WORKFLOWS/" + def.name;
  sys::createFolders(at(wf + "/DOCS"));

  xb::TableFixture state(tables::stateFields());
  // Without the row the state table is still written, but empty.
  if (def.stateRow)
    state.row({"hub server", std::to_string(def.pipeStatus), number(45000), number(45000), "0", "0",
               std::to_string(def.version)});
  // The state table lies beside the workflow's folder, as WORKFLOWS/WF1_STATE.DBF, while the queue
  // table and DocInfo.DBF lie inside it.
  state.write(at(wf + "_STATE.DBF"));

  xb::TableFixture queue(tables::queueFields());
  for (const std::string& doc : def.queueDocs)
    queue.row({number(45000.25), "1", "INPUT", "1", "", doc + ".tif", doc, "", "1"});
  withTags(std::move(queue), tables::queueTags()).write(at(wf + "/" + def.name + ".DBF"));

  xb::TableFixture docInfo(tables::docInfoFields());
  for (const std::string& doc : def.docInfoDocs) docInfo.row({doc, "owner", "", at(wf + "/DOCS/" + doc), "1"});
  docInfo.write(at(wf + "/DocInfo.DBF"));

  // Folders are chosen apart from the rows, so a test can have a document with rows and no folder,
  // or the reverse.
  for (const std::string& doc : def.docFolders) {
    sys::createFolders(at(wf + "/DOCS/" + doc));
    sys::writeFile(at(wf + "/DOCS/" + doc + "/page1.tif"), "II*");
  }
  return *this;
}

HubFixture& HubFixture::activeDocs(const std::vector<DocLogRow>& rows, bool tags) {
  xb::TableFixture f = docLog(rows);
  // The header calls this parameter withTags. Here it needs another name, or it would hide the
  // helper called on this line.
  if (tags) f = withTags(std::move(f), tables::activeDocTags());
  f.write(at("SYSTEMLOG/ActiveDoc.DBF"));
  return *this;
}

HubFixture& HubFixture::finishedDocs(const std::vector<DocLogRow>& rows) {
  withTags(docLog(rows), tables::finishedDocTags()).write(at("SYSTEMLOG/FinishedDoc.DBF"));
  return *this;
}

HubFixture& HubFixture::docEvents(const std::vector<EventRow>& rows) {
  eventLog(rows).write(at("SYSTEMLOG/DocEvent.DBF"));
  return *this;
}

HubFixture& HubFixture::station(const std::string& name, const std::vector<EventRow>& rows) {
  eventLog(rows).write(at("SYSTEMLOG/" + name + ".DBF"));
  return *this;
}

HubFixture& HubFixture::file(const std::string& relative, const std::string& data) {
  const std::string p = at(relative);
  sys::createFolders(sys::parentFolder(p));
  sys::writeFile(p, data);
  return *this;
}

std::unique_ptr<sys::LockedFile> HubFixture::holdLockFile(const std::string& relative) const {
  // The caller owns the lock: resetting or dropping the pointer ends the hold.
  return std::make_unique<sys::LockedFile>(at(relative));
}

}  // namespace notifier::test
