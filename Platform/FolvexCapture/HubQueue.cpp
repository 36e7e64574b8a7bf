#include "Platform/FolvexCapture/HubQueue.h"

#include <memory>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/System/Clock.h"
#include "Platform/XBase/Query.h"

namespace folvex::hub {

namespace {

// FileStatus of a queue row: the server has taken the document on.
constexpr int32_t kQueueTaken = 1;

void blankRowsOf(const std::string& path, std::string_view field, const std::string& document) {
  std::unique_ptr<xb::Table> table = xb::Table::open(path);
  xb::Query query = xb::Query::equals(*table, field, document);
  std::vector<uint32_t> rows;
  for (bool on = query.top(); on; on = query.skip()) {
    // "Exact off" also admits longer names that begin with this one.
    if (table->getText(field) == document) rows.push_back(table->recNo());
  }
  for (uint32_t row : rows) {
    if (!table->lockRecord(row)) continue;  // a reader holds it; the row stays, as readers expect
    if (table->go(row)) {
      table->blank();
      table->flush();
    }
    table->unlock();
  }
  table->close();
}

}  // namespace

void enqueueDocument(const HubPaths& hub, const QueueEntry& e) {
  const double now = sys::toDate(sys::clock().now()).days;

  std::unique_ptr<xb::Table> queue = xb::Table::open(hub.queueTable(e.workflow));
  const std::vector<int> q = bindFields(*queue, queueFields());
  queue->append();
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
  queue->close();

  std::unique_ptr<xb::Table> info = xb::Table::open(hub.docInfoTable(e.workflow));
  const std::vector<int> i = bindFields(*info, docInfoFields());
  info->append();
  info->setText(i[I_DocName], e.document);
  info->setText(i[I_DocOwner], e.station);
  info->setText(i[I_RootPath], e.rootPath);
  info->setNumber(i[I_DocTime], now);
  info->setText(i[I_Station], e.station);
  info->flush();
  info->close();
}

void dequeueDocument(const HubPaths& hub, const std::string& workflow, const std::string& document) {
  HeldLockFile submissions(hub.submissionLock(workflow), kSubmissionWaitMs);
  blankRowsOf(hub.queueTable(workflow), queueFields()[Q_DocName].name, document);
  blankRowsOf(hub.docInfoTable(workflow), docInfoFields()[I_DocName].name, document);
}

bool queueHolds(const HubPaths& hub, const std::string& workflow, const std::string& document) {
  std::unique_ptr<xb::Table> table = xb::Table::open(hub.queueTable(workflow));
  const std::string field = queueFields()[Q_DocName].name;
  xb::Query query = xb::Query::equals(*table, field, document);
  for (bool on = query.top(); on; on = query.skip()) {
    if (table->getText(field) == document) return true;
  }
  return false;
}

std::set<std::string> documentsOfStation(const HubPaths& hub, const std::string& workflow, const std::string& station) {
  std::unique_ptr<xb::Table> table = xb::Table::open(hub.queueTable(workflow));
  const std::vector<int> q = bindFields(*table, queueFields());
  std::set<std::string> documents;
  for (bool on = table->top(); on; on = table->skip()) {
    if (table->getText(q[Q_AgentName]) == station) documents.insert(table->getText(q[Q_DocName]));
  }
  return documents;
}

}  // namespace folvex::hub
