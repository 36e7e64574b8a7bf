#include "Platform/FolvexCapture/HubQueue.h"

#include <memory>
#include <optional>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/XBase/FileIo.h"
#include "Platform/XBase/Query.h"
#include "Platform/XBase/XBaseError.h"

namespace folvex::hub {

namespace {

// FileStatus of a queue row: the server has taken the document on.
constexpr int32_t kQueueTaken = 1;
// The queue's tag of document names (queueTags()).
constexpr size_t kDocTag = 1;

// Runs `work` on the table at `path`; a failure is raised again with a text that
// names the table, so the server's output says which table failed and why.
template <class Work>
auto onTable(const std::string& path, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const rt::Error& e) {
    const std::string why = e.description().empty() ? "error " + std::to_string(e.number()) : e.description();
    rt::raise(e.number(), e.source(), "The table " + path + ": " + why);
  }
}

// Blanks the rows of `document` (of those whose `ownerField` holds `owner`, when
// one is given); how many a reader's lock kept as they were.
size_t blankRowsOf(const std::string& path, std::string_view field, const std::string& document,
                   std::string_view ownerField = {}, const std::string& owner = {}) {
  std::unique_ptr<xb::Table> table = xb::Table::open(path);
  xb::Query query = xb::Query::equals(*table, field, document);
  std::vector<uint32_t> rows;
  for (bool on = query.top(); on; on = query.skip()) {
    // "Exact off" also admits longer names that begin with this one.
    if (table->getText(field) != document) continue;
    if (!ownerField.empty() && table->getText(ownerField) != owner) continue;
    rows.push_back(table->recNo());
  }
  size_t held = 0;
  for (uint32_t row : rows) {
    if (!table->lockRecord(row)) {
      ++held;  // a reader holds it; the row stays, as readers expect
      continue;
    }
    if (table->go(row)) {
      table->blank();
      table->flush();
    }
    table->unlock();
  }
  table->close();
  return held;
}

// Makes a free row of the table the current one, locked: a blanked row (its
// name field empty) where one can be locked, else a new row at the end. Blank
// names come first in the order of `byName`; without that tag the rows are
// looked at in record order.
void freeRow(xb::Table& table, int nameField, xb::TagRef byName) {
  if (byName) table.selectTag(byName);
  uint32_t row = 0;
  for (bool on = table.top(); on && row == 0; on = table.skip()) {
    if (!table.getText(nameField).empty()) {
      if (byName) break;  // past the blank names
      continue;
    }
    const uint32_t candidate = table.recNo();
    if (!table.lockRecord(candidate)) continue;
    // Another writer may have taken it between the look and the lock.
    if (table.go(candidate) && table.getText(nameField).empty()) row = candidate;
    else table.unlock();
  }
  table.selectTag(xb::TagRef{});
  if (row == 0) {
    table.append();
    return;
  }
  table.go(row);
  table.blank();
}

}  // namespace

void enqueueDocument(const HubPaths& hub, const QueueEntry& e) {
  const double now = sys::toDate(sys::clock().now()).days;

  const std::string queuePath = hub.queueTable(e.workflow);
  onTable(queuePath, [&] {
    std::unique_ptr<xb::Table> queue = xb::Table::open(queuePath);
    const std::vector<int> q = bindFields(*queue, queueFields());
    freeRow(*queue, q[Q_DocName], queue->tag(queueTags()[kDocTag].name));
    queue->setNumber(q[Q_DateTime], now);
    queue->setText(q[Q_QueueName], e.workflow);
    queue->setText(q[Q_OrgPath], e.orgPath);
    queue->setText(q[Q_FileName], e.ticketName);
    queue->setText(q[Q_DocName], e.document);
    queue->setNumber(q[Q_FileStatus], kQueueTaken);
    queue->setText(q[Q_AgentName], e.station);
    queue->setText(q[Q_Computer], e.computer);
    queue->setText(q[Q_Creator], e.station);
    queue->setNumber(q[Q_PingLast], now);
    queue->setNumber(q[Q_PingNew], now);
    queue->flush();
    queue->unlock();
    queue->close();
  });

  const std::string infoPath = hub.docInfoTable(e.workflow);
  onTable(infoPath, [&] {
    std::unique_ptr<xb::Table> info = xb::Table::open(infoPath);
    const std::vector<int> i = bindFields(*info, docInfoFields());
    freeRow(*info, i[I_DocName], xb::TagRef{});
    info->setText(i[I_DocName], e.document);
    info->setText(i[I_DocOwner], e.station);
    info->setText(i[I_RootPath], e.rootPath);
    info->setNumber(i[I_DocTime], now);
    info->setText(i[I_Station], e.station);
    info->flush();
    info->unlock();
    info->close();
  });
}

void dequeueDocument(const HubPaths& hub, const std::string& workflow, const std::string& document,
                     const std::string& station) {
  HeldLockFile submissions(hub.submissionLock(workflow), kSubmissionWaitMs);
  const std::string queuePath = hub.queueTable(workflow);
  onTable(queuePath, [&] {
    // A queue row left would hold the name for ever: the dequeue is refused, to be
    // tried again once the reader has let go.
    if (blankRowsOf(queuePath, queueFields()[Q_DocName].name, document, queueFields()[Q_AgentName].name, station) > 0)
      xb::fail(xb::err::LockRefused, "a row of " + document + " is locked by another user");
  });
  const std::string infoPath = hub.docInfoTable(workflow);
  onTable(infoPath, [&] {
    blankRowsOf(infoPath, docInfoFields()[I_DocName].name, document, docInfoFields()[I_Station].name, station);
  });
}

bool queueHolds(const HubPaths& hub, const std::string& workflow, const std::string& document) {
  const std::string path = hub.queueTable(workflow);
  return onTable(path, [&] {
    std::unique_ptr<xb::Table> table = xb::Table::open(path);
    const std::string& tagName = queueTags()[kDocTag].name;
    const xb::TagRef byName = table->tag(tagName);
    if (!byName) xb::fail(xb::err::BadIndex, "its index has no tag " + tagName);
    // Through the tag: only rows that the index holds (a row left by a write that
    // failed midway is in the table alone).
    table->selectTag(byName);
    const std::string field = queueFields()[Q_DocName].name;
    xb::Query query = xb::Query::equals(*table, field, document);
    for (bool on = query.top(); on; on = query.skip()) {
      if (table->getText(field) == document) return true;
    }
    return false;
  });
}

std::string recoverQueue(const HubPaths& hub, const std::string& workflow, const std::string& document) {
  const std::string queuePath = hub.queueTable(workflow);
  onTable(queuePath, [&] {
    // The index goes first, so that the rows are blanked in the table alone
    // (the index may lack them), and is then built again from the table.
    const std::string index = xb::companionPath(queuePath, ".CDX");
    try {
      sys::deleteFile(index);
    } catch (const rt::Error& e) {
      if (e.number() != rt::err::FileNotFound) throw;
    }
    std::unique_ptr<xb::Table> table = xb::Table::open(queuePath);
    if (!table->lockAll()) xb::fail(xb::err::LockRefused, "it is locked by another user");
    const int name = table->fieldIndex(queueFields()[Q_DocName].name);
    for (bool on = !document.empty() && table->top(); on; on = table->skip()) {
      if (table->getText(name) != document) continue;
      table->blank();
      table->flush();
    }
    for (const xb::TagDef& tag : queueTags()) table->createTag(tag);
    table->unlock();
    table->close();
  });
  const std::string rebuilt = "the index of " + queuePath + " was rebuilt from the table";
  if (document.empty()) return rebuilt;
  const std::string infoPath = hub.docInfoTable(workflow);
  onTable(infoPath, [&] { blankRowsOf(infoPath, docInfoFields()[I_DocName].name, document); });
  return "the rows of " + document + " were cleared and " + rebuilt;
}

namespace {

// The documents of the queue table's rows, of one station or (none given) of all.
std::set<std::string> queueDocuments(const HubPaths& hub, const std::string& workflow,
                                     const std::optional<std::string>& station) {
  std::unique_ptr<xb::Table> table = xb::Table::open(hub.queueTable(workflow));
  const std::vector<int> q = bindFields(*table, queueFields());
  std::set<std::string> documents;
  for (bool on = table->top(); on; on = table->skip()) {
    std::string document = table->getText(q[Q_DocName]);
    if (!document.empty() && (!station || table->getText(q[Q_AgentName]) == *station)) {
      documents.insert(std::move(document));
    }
  }
  return documents;
}

}  // namespace

std::set<std::string> documentsOfStation(const HubPaths& hub, const std::string& workflow, const std::string& station) {
  return queueDocuments(hub, workflow, station);
}

std::set<std::string> queuedDocuments(const HubPaths& hub, const std::string& workflow) {
  return queueDocuments(hub, workflow, std::nullopt);
}

}  // namespace folvex::hub
