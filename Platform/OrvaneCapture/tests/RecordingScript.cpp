// A release script for tests, registered as "OrvaneTest.RecordingScript": it does
// what the custom properties of its release setup say and journals every call in
// a journal that "OrvaneTest.ScriptJournal" reads and clears.
//
// ReleaseDoc writes "<OutputFolder>/<document id>.txt" (one "name=value" line per
// value, then one "file=<name>" line per exported copy) and exports the files
// into OutputFolder in format 7 (a TIFF format whose pages are copied as they
// are); it returns 3 when a value equals "FailWhenValue".
// RunUI returns "RunUIStatus", ActionEvent "ActionStatus" (0 when missing);
// RunUI also sets the setup's Name to "set up" and commits it.
#include <mutex>

#include "Platform/OrvaneCapture/ReleaseData.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Module.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;

std::mutex journalLock;
std::string journalText;

void journal(const std::string& line) {
  std::lock_guard<std::mutex> hold(journalLock);
  journalText += line + "\n";
}

std::string property(orvane::ReleaseCustomProperties& props, const std::string& name) {
  for (const Variant& v : props.enumerate()) {
    auto p = rt::queryInterface<orvane::ReleaseCustomProperty>(v.asObject());
    if (p->get_Name() == name) return p->get_Value();
  }
  return {};
}

int32_t releaseDocument(orvane::ReleaseData& data) {
  const std::string folder = property(*data.CustomProperties(), "OutputFolder");
  const std::string failWhen = property(*data.CustomProperties(), "FailWhenValue");
  std::string text;
  for (const Variant& v : data.Values()->enumerate()) {
    auto value = rt::queryInterface<orvane::ReleaseValue>(v.asObject());
    if (!failWhen.empty() && value->get_Value() == failWhen) {
      journal("fail " + std::to_string(data.get_UniqueDocumentId()));
      return 3;
    }
    text += value->get_Name() + "=" + value->get_Value() + "\n";
  }
  auto files = data.ImageFiles();
  files->Export(folder, 7);
  for (const sys::DirEntry& e : sys::listFolder(files->get_CopiesFolder())) text += "file=" + e.name + "\n";
  sys::writeFile(sys::joinPath(folder, std::to_string(data.get_UniqueDocumentId()) + ".txt"), text);
  journal("release " + std::to_string(data.get_UniqueDocumentId()));
  return 0;
}

class RecordingScript : public rt::Object {
 public:
  std::string typeName() const override { return "RecordingScript"; }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  template <class T>
  static rt::Ref<T> objectArg(V& a, size_t i) {
    return rt::Ref<T>(rt::objectAs<T>(rt::arg(a, i)));
  }
  static int32_t status(orvane::ReleaseSetupData& data, const char* name) {
    std::string text = property(*data.CustomProperties(), name);
    return text.empty() ? 0 : rt::CLng(Variant(text));
  }
  static const rt::DispatchMap<RecordingScript>& members() {
    using Self = RecordingScript;
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.method("OpenScript", 1, [](Self&, V&) {
        journal("open");
        return Variant(int32_t{0});
      });
      m.method("ReleaseDoc", 2, [](Self&, V& a) { return Variant(releaseDocument(*objectArg<orvane::ReleaseData>(a, 0))); });
      m.method("CloseScript", 3, [](Self&, V&) {
        journal("close");
        return Variant(int32_t{0});
      });
      m.method("RunUI", 4, [](Self&, V& a) {
        auto data = objectArg<orvane::ReleaseSetupData>(a, 0);
        journal("runui " + data->get_DocClassName());
        data->put_Name("set up");
        data->Commit();
        return Variant(status(*data, "RunUIStatus"));
      });
      m.method("ActionEvent", 5, [](Self&, V& a) {
        auto data = objectArg<orvane::ReleaseSetupData>(a, 0);
        journal("action " + std::to_string(rt::longArg(a, 1)));
        return Variant(status(*data, "ActionStatus"));
      });
      return m;
    }();
    return map;
  }
};

class ScriptJournal : public rt::Object {
 public:
  std::string typeName() const override { return "ScriptJournal"; }
  int32_t idOfName(const std::string& n) override {
    std::string key = rt::memberKey(n);
    return key == rt::memberKey("Text") ? 1 : key == rt::memberKey("Clear") ? 2 : rt::DISPID_UNKNOWN;
  }
  Variant invoke(int32_t id, rt::InvokeKind, V&) override {
    std::lock_guard<std::mutex> hold(journalLock);
    if (id == 1) return Variant(journalText);
    if (id == 2) {
      journalText.clear();
      return Variant();
    }
    rt::raise(rt::err::NoSuchMember);
  }
};

}  // namespace

QOR_MODULE_CLASSES({
    rt::moduleClass<RecordingScript>("OrvaneTest.RecordingScript"),
    rt::moduleClass<ScriptJournal>("OrvaneTest.ScriptJournal"),
})
