#include "Samples/PdfReleaseScript/clsSamplePdfScript.h"

#include <optional>

#include "Common/QORPDFLib/clsQORPdfRelease.h"
#include "Platform/OrvaneCapture/ReleaseData.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Module.h"
#include "Samples/PdfReleaseScript/frmSamplePdfSetup.h"

namespace samplepdf {
namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;

constexpr int32_t kSuccess = 0;
// RunUI: the person closed the form without saving.
constexpr int32_t kNothingDone = 2;

class clsSamplePdfScript : public rt::Object {
 public:
  std::string typeName() const override { return "clsSamplePdfScript"; }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

  // One release entry serves every document from the open to the close.
  int32_t OpenScript() {
    release_ = rt::CreateObjectAs<pdfserv::_clsQORPdfRelease>(pdfserv::kProgIdQORPdfRelease);
    return kSuccess;
  }

  // The document's PDF lands where the release entry puts it by default: the
  // setup's image folder for the local engine, the hub's output folder for the hub.
  // With PDF release off this script has nothing to release: the document is an
  // error, so that the runner does not take the batch for released (and delete it).
  int32_t ReleaseDoc(orvane::ReleaseData& data) {
    if (!release_) OpenScript();
    if (!release_->get_ReleaseEnabled(&data)) {
      rt::raise(-1, "SamplePdfScript.ReleaseDoc",
                "PDF release is switched off in the release setup of this document class, so the document was not "
                "released.");
    }
    release_->ReleaseImages(&data, std::nullopt);
    return kSuccess;
  }

  int32_t CloseScript() {
    release_ = nullptr;
    return kSuccess;
  }

  // The setup form, shown modally; what it saves it commits itself.
  int32_t RunUI(orvane::ReleaseSetupData& setup) {
    rt::Ref<frmSamplePdfSetup> form = rt::make<frmSamplePdfSetup>();
    const bool saved = form->Edit(setup);
    forms::Unload(*form);
    return saved ? kSuccess : kNothingDone;
  }

  // Nothing of an older setup needs upgrading; every action is accepted.
  int32_t ActionEvent(orvane::ReleaseSetupData&, int32_t) { return kSuccess; }

 private:
  template <class T>
  static rt::Ref<T> objectArg(V& a, size_t i) {
    rt::Ref<T> object(rt::objectAs<T>(rt::arg(a, i)));
    if (!object) rt::raise(rt::err::ObjectNotSet);
    return object;
  }
  static const rt::DispatchMap<clsSamplePdfScript>& members() {
    using Self = clsSamplePdfScript;
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.method("OpenScript", 1, [](Self& s, V&) { return Variant(s.OpenScript()); });
      m.method("ReleaseDoc", 2, [](Self& s, V& a) { return Variant(s.ReleaseDoc(*objectArg<orvane::ReleaseData>(a, 0))); });
      m.method("CloseScript", 3, [](Self& s, V&) { return Variant(s.CloseScript()); });
      m.method("RunUI", 4, [](Self& s, V& a) { return Variant(s.RunUI(*objectArg<orvane::ReleaseSetupData>(a, 0))); });
      m.method("ActionEvent", 5, [](Self& s, V& a) {
        return Variant(s.ActionEvent(*objectArg<orvane::ReleaseSetupData>(a, 0), rt::longArg(a, 1)));
      });
      return m;
    }();
    return map;
  }

  rt::Ref<pdfserv::_clsQORPdfRelease> release_;
};

}  // namespace
}  // namespace samplepdf

QOR_MODULE_CLASSES({
    rt::moduleClass<samplepdf::clsSamplePdfScript>(samplepdf::kProgIdSamplePdfScript),
})
