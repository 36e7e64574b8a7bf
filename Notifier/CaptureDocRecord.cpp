/*
 * Wraps one row of the document log in an object that clients can read through typed getters or by
 * name. The getters fetch their field from the row block held by the private base and convert it
 * to text, number or date on the way out. Late-bound calls pass through a dispatch map whose
 * entries call those same getters, so both routes give the same values. The two factory functions
 * at the end differ only in whether the object receives a filled block.
 */
#include "Notifier/CaptureDocRecord.h"

#include "Notifier/NotifierTypes.h"
#include "Notifier/RecordRow.h"
#include "Platform/Runtime/Dispatch.h"

namespace notifier {
namespace {

class CaptureDocRecord : public ICaptureDocRecord, private RecordRow<DocRecordData> {
 public:
  explicit CaptureDocRecord(RecordBlock<DocRecordData> block) : RecordRow(std::move(block)) {}

  std::string typeName() const override { return "CaptureDocRecord"; }

  std::string get_DocName() override { return text(&DocRecordData::DocName); }
  std::string get_Workflow() override { return text(&DocRecordData::Workflow); }
  std::string get_TaskCreator() override { return text(&DocRecordData::TaskCreator); }
  std::string get_Machine() override { return text(&DocRecordData::Machine); }
  // Unlike the record number, the stored code is translated before it leaves. The dispatch map
  // calls this getter too, so scripts receive the translated status as well.
  int32_t get_Status() override { return docStatusOf(value(&DocRecordData::Status)); }
  int32_t get_RecordNum() override { return value(&DocRecordData::RecordNum); }
  rt::DateValue get_SubmitTime() override { return date(&DocRecordData::SubmitTime); }
  rt::DateValue get_StartTime() override { return date(&DocRecordData::StartTime); }
  rt::DateValue get_FinishedTime() override { return date(&DocRecordData::FinishedTime); }
  std::string get_ErrorList() override { return text(&DocRecordData::ErrorList); }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  // The map belongs to the class and not to an object, so the object to read from is passed along
  // with each call.
  rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  static const rt::DispatchMap<CaptureDocRecord>& members() {
    using Self = CaptureDocRecord;
    using Args = std::vector<rt::Variant>;
    namespace d = dispid_docrecord;
    // Built on the first call and shared by all records from then on; C++ guarantees that threads
    // arriving together build it once. The handlers capture nothing and work only on the object
    // passed in. A new property needs an entry here as well as its getter, or late-bound callers
    // cannot reach it.
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("DocName", d::DocName, [](Self& s, Args&) { return rt::Variant(s.get_DocName()); });
      m.property("Workflow", d::Workflow, [](Self& s, Args&) { return rt::Variant(s.get_Workflow()); });
      m.property("TaskCreator", d::TaskCreator, [](Self& s, Args&) { return rt::Variant(s.get_TaskCreator()); });
      m.property("Machine", d::Machine, [](Self& s, Args&) { return rt::Variant(s.get_Machine()); });
      m.property("Status", d::Status, [](Self& s, Args&) { return rt::Variant(s.get_Status()); });
      m.property("RecordNum", d::RecordNum, [](Self& s, Args&) { return rt::Variant(s.get_RecordNum()); });
      m.property("SubmitTime", d::SubmitTime, [](Self& s, Args&) { return rt::Variant(s.get_SubmitTime()); });
      m.property("StartTime", d::StartTime, [](Self& s, Args&) { return rt::Variant(s.get_StartTime()); });
      m.property("FinishedTime", d::FinishedTime, [](Self& s, Args&) { return rt::Variant(s.get_FinishedTime()); });
      m.property("ErrorList", d::ErrorList, [](Self& s, Args&) { return rt::Variant(s.get_ErrorList()); });
      return m;
    }();
    return map;
  }

};

}  // namespace

rt::Ref<ICaptureDocRecord> newCaptureDocRecord(RecordBlock<DocRecordData> block) {
  return rt::make<CaptureDocRecord>(std::move(block));
}

// The empty braces make an empty block, so this goes through the same constructor as a record from
// the log.
rt::Ref<rt::Object> createCaptureDocRecord() { return newCaptureDocRecord({}); }

}  // namespace notifier
