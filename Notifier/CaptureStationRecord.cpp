#include "Notifier/CaptureStationRecord.h"

#include "Notifier/NotifierTypes.h"
#include "Notifier/RecordRow.h"
#include "Platform/Runtime/Dispatch.h"

namespace notifier {
namespace {

class CaptureStationRecord : public ICaptureStationRecord, private RecordRow<StationRecordData> {
 public:
  explicit CaptureStationRecord(RecordBlock<StationRecordData> block) : RecordRow(std::move(block)) {}

  std::string typeName() const override { return "CaptureStationRecord"; }

  std::string get_DocName() override { return text(&StationRecordData::DocName); }
  int32_t get_Type() override { return eventTypeOf(value(&StationRecordData::Type)); }
  std::string get_Creator() override { return text(&StationRecordData::Creator); }
  int32_t get_RecordNum() override { return value(&StationRecordData::RecordNum); }
  std::string get_Message() override { return text(&StationRecordData::Message); }
  std::string get_Workflow() override { return text(&StationRecordData::Workflow); }
  rt::DateValue get_RecordTime() override { return date(&StationRecordData::RecordTime); }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  static const rt::DispatchMap<CaptureStationRecord>& members() {
    using Self = CaptureStationRecord;
    using Args = std::vector<rt::Variant>;
    namespace d = dispid_stationrecord;
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("DocName", d::DocName, [](Self& s, Args&) { return rt::Variant(s.get_DocName()); });
      m.property("Type", d::Type, [](Self& s, Args&) { return rt::Variant(s.get_Type()); });
      m.property("Creator", d::Creator, [](Self& s, Args&) { return rt::Variant(s.get_Creator()); });
      m.property("RecordNum", d::RecordNum, [](Self& s, Args&) { return rt::Variant(s.get_RecordNum()); });
      m.property("Message", d::Message, [](Self& s, Args&) { return rt::Variant(s.get_Message()); });
      m.property("Workflow", d::Workflow, [](Self& s, Args&) { return rt::Variant(s.get_Workflow()); });
      m.property("RecordTime", d::RecordTime, [](Self& s, Args&) { return rt::Variant(s.get_RecordTime()); });
      return m;
    }();
    return map;
  }

};

}  // namespace

rt::Ref<ICaptureStationRecord> newCaptureStationRecord(RecordBlock<StationRecordData> block) {
  return rt::make<CaptureStationRecord>(std::move(block));
}

rt::Ref<rt::Object> createCaptureStationRecord() { return newCaptureStationRecord({}); }

}  // namespace notifier
