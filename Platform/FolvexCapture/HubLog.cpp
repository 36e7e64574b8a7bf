#include "Platform/FolvexCapture/HubLog.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Clock.h"
#include "Platform/XBase/XBaseError.h"

namespace folvex::hub {

namespace {

double nowDate() { return sys::toDate(sys::clock().now()).days; }

// Holds the lock of one record for the length of a change.
// Whether the finished log holds the row of the active row's document finished at
// `at` (its name, machine, submission and finish time), looked for from the end,
// where a finish appends it.
bool holdsFinishedRow(xb::Table& finished, const std::vector<int>& g, const xb::Table& active,
                      const std::vector<int>& f, double at) {
  const std::string name = active.getText(f[D_DOCNAME]);
  const std::string machine = active.getText(f[D_MACHINE]);
  const double submitted = active.getNumber(f[D_SUBMITTED]);
  for (uint32_t n = finished.recCount(); n > 0; --n) {
    if (!finished.go(n) || finished.deleted()) continue;
    const double rowAt = finished.getNumber(g[D_FINISH]);
    if (rowAt != 0 && rowAt < at - 1) return false;  // a day before: appended long before this finish
    if (rowAt == at && finished.getText(g[D_DOCNAME]) == name &&
        finished.getText(g[D_MACHINE]) == machine && finished.getNumber(g[D_SUBMITTED]) == submitted) {
      return true;
    }
  }
  return false;
}

class RecordLock {
 public:
  RecordLock(xb::Table& table, uint32_t row) : table_(table) {
    if (!table_.lockRecord(row)) xb::fail(xb::err::LockRefused, "Record " + std::to_string(row) + " of " + table_.path());
  }
  // The unlock writes what the change left unwritten; when that fails (another
  // writer holds the index), the change has raised it already, and the lock goes
  // with the table when it closes. A destructor that threw here would end the server.
  ~RecordLock() {
    try {
      table_.unlock();
    } catch (...) {
    }
  }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  xb::Table& table_;
};

// On the row, holding the document: what every change of an existing row checks
// first, since a reader may blank the row of a document that a client deletes.
bool holdsDocument(xb::Table& table, const std::vector<int>& f, uint32_t row, const std::string& document) {
  return table.go(row) && !table.getText(f[D_MACHINE]).empty() && table.getText(f[D_DOCNAME]) == document;
}

}  // namespace

SystemLog::SystemLog(HubPaths hub, std::string machine, std::string station, std::string creator)
    : hub_(std::move(hub)), machine_(std::move(machine)), station_(std::move(station)), creator_(std::move(creator)) {}

uint32_t SystemLog::submit(const std::string& document, const std::string& workflow, const std::string& submitter) {
  std::unique_ptr<xb::Table> table = xb::Table::open(hub_.activeDoc());
  const std::vector<int> f = bindFields(*table, docLogFields());
  const std::vector<xb::TagRef> tags = bindTags(*table, activeDocTags());

  // A free row first: the log keeps blanked rows, and reusing them keeps it small.
  uint32_t row = 0;
  if (tags[T_BLANK]) {
    table->selectTag(tags[T_BLANK]);
    for (bool on = table->top(); on && row == 0; on = table->skip()) {
      const uint32_t candidate = table->recNo();
      if (table->lockRecord(candidate)) {
        if (table->go(candidate) && table->getText(f[D_MACHINE]).empty()) row = candidate;
        else table->unlock();
      }
    }
    table->selectTag(xb::TagRef{});
  }
  if (row == 0) {
    table->append();
  } else {
    table->go(row);
    table->blank();
  }
  table->setText(f[D_DOCNAME], document);
  table->setText(f[D_SUBMITTER], submitter);
  table->setText(f[D_WORKFLOW], workflow);
  table->setText(f[D_MACHINE], machine_);
  table->setNumber(f[D_SUBMITTED], nowDate());
  table->setNumber(f[D_STATUS], docstatus::Pending);
  table->flush();
  row = table->recNo();
  table->unlock();
  table->close();
  return row;
}

bool SystemLog::setStatus(uint32_t row, const std::string& document, int32_t status,
                          const std::optional<std::string>& errors) {
  std::unique_ptr<xb::Table> table = xb::Table::open(hub_.activeDoc());
  const std::vector<int> f = bindFields(*table, docLogFields());
  RecordLock lock(*table, row);
  if (!holdsDocument(*table, f, row, document)) return false;
  table->setNumber(f[D_STATUS], status);
  if (status == docstatus::Active) table->setNumber(f[D_START], nowDate());
  if (errors) table->setText(f[D_ERRORS], *errors);
  table->flush();
  return true;
}

bool SystemLog::markHung(uint32_t row, const std::string& document, const std::string& errors) {
  return setStatus(row, document, docstatus::Hung, errors);
}

bool SystemLog::remove(uint32_t row, const std::string& document) {
  std::unique_ptr<xb::Table> table = xb::Table::open(hub_.activeDoc());
  const std::vector<int> f = bindFields(*table, docLogFields());
  RecordLock lock(*table, row);
  if (!holdsDocument(*table, f, row, document)) return false;
  table->blank();
  table->flush();
  return true;
}

bool SystemLog::finish(uint32_t row, const std::string& document, int32_t status, const std::string& errors,
                       const std::function<void()>& beforeBlank) {
  std::unique_ptr<xb::Table> active = xb::Table::open(hub_.activeDoc());
  const std::vector<int> f = bindFields(*active, docLogFields());
  RecordLock lock(*active, row);
  if (!holdsDocument(*active, f, row, document)) return false;

  // The finished row is written before the active row is blanked, so that a
  // reader following the document always finds it in one of the two logs. The
  // active row first takes the finish time: when the blank is then refused (another
  // writer holds the index), the next try finds the finished row by that time and
  // only blanks, so the document is never finished twice.
  std::unique_ptr<xb::Table> finished = xb::Table::open(hub_.finishedDoc());
  const std::vector<int> g = bindFields(*finished, docLogFields());
  const double finishedAt = active->getNumber(f[D_FINISH]);
  if (finishedAt == 0 || !holdsFinishedRow(*finished, g, *active, f, finishedAt)) {
    const double at = finishedAt != 0 ? finishedAt : nowDate();
    if (finishedAt == 0) {
      // The ending goes with the time: a raw status a client asked for is the
      // finished row's only, the active row shows how the document ended.
      active->setNumber(f[D_FINISH], at);
      active->setNumber(f[D_STATUS], status == docstatus::FinishedWithErrors ? status : docstatus::Finished);
      active->setText(f[D_ERRORS], errors);
      active->flush();
    }
    finished->append();
    for (int field : {D_DOCNAME, D_SUBMITTER, D_WORKFLOW, D_MACHINE}) {
      finished->setText(g[field], active->getText(f[field]));
    }
    finished->setNumber(g[D_START], active->getNumber(f[D_START]));
    finished->setNumber(g[D_SUBMITTED], active->getNumber(f[D_SUBMITTED]));
    finished->setNumber(g[D_FINISH], at);
    finished->setNumber(g[D_STATUS], status);
    finished->setText(g[D_ERRORS], errors);
    finished->flush();
  }
  finished->close();

  if (beforeBlank) beforeBlank();
  active->blank();
  active->flush();
  return true;
}

uint32_t SystemLog::event(const std::string& document, const std::string& workflow, int32_t type,
                          const std::string& message) {
  const double now = nowDate();
  const std::string shown = printable(message);
  auto append = [&](const std::string& path) {
    std::unique_ptr<xb::Table> table = xb::Table::open(path);
    const std::vector<int> f = bindFields(*table, eventLogFields());
    table->append();
    table->setNumber(f[E_DATETIME], now);
    table->setText(f[E_DOCNAME], document);
    table->setText(f[E_MACHINE], machine_);
    table->setText(f[E_CREATOR], creator_);
    table->setNumber(f[E_TYPE], type);
    table->setText(f[E_MESSAGE], shown);
    table->setText(f[E_WORKFLOW], workflow);
    table->flush();
    const uint32_t row = table->recNo();
    table->close();
    return row;
  };
  const uint32_t row = append(hub_.docEvent());
  append(hub_.stationTable(station_));
  return row;
}

std::vector<SystemLog::Row> SystemLog::rows() const {
  std::unique_ptr<xb::Table> table = xb::Table::open(hub_.activeDoc());
  const std::vector<int> f = bindFields(*table, docLogFields());
  std::vector<Row> rows;
  for (bool on = table->top(); on; on = table->skip()) {
    if (table->getText(f[D_MACHINE]) != machine_) continue;
    rows.push_back({table->recNo(), table->getText(f[D_DOCNAME]), table->getText(f[D_WORKFLOW]),
                    wholeNumber(*table, f[D_STATUS]), table->getText(f[D_ERRORS]),
                    table->getNumber(f[D_FINISH]) != 0});
  }
  return rows;
}

std::optional<uint32_t> SystemLog::pendingRowOf(const std::string& document, const std::string& workflow) const {
  for (const Row& row : rows()) {
    if (row.document == document && row.workflow == workflow && row.status == docstatus::Pending && !row.ended)
      return row.row;
  }
  return std::nullopt;
}

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  char hex[8];
  for (const char32_t cp : rt::codePoints(text)) {
    if (cp == '\n') {
      shown += "\\n";
    } else if (cp == '\r') {
      shown += "\\r";
    } else if (cp == '\t') {
      shown += "\\t";
    } else if (cp < 0x20 || cp == 0x7F || rt::isRawByte(cp)) {
      // A control character, or a byte that is no UTF-8 (a terminal may read a lone
      // 0x9B as the start of a command).
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(rt::utf8Of(cp)[0]));
      shown += hex;
    } else if (cp >= 0x80 && cp <= 0x9F) {
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(cp));
      shown += hex;
    } else {
      shown += rt::utf8Of(cp);
    }
  }
  return shown;
}

void say(std::string_view line) { std::cerr << printable(line) << "\n"; }

std::string joinErrorList(const std::vector<uint32_t>& records) {
  // Only whole numbers: a number cut by the field's width would name another row.
  const size_t width = static_cast<size_t>(docLogFields()[D_ERRORS].length);
  std::string list;
  for (uint32_t n : records) {
    std::string item = (list.empty() ? "" : std::string(1, kErrorListSeparator)) + std::to_string(n);
    if (list.size() + item.size() > width) break;
    list += item;
  }
  return list;
}

}  // namespace folvex::hub
