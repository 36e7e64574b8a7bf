#include "Common/QORPDFLib/clsQORPdfGlobal.h"

#include "Common/QORPDFLib/QORPdfServ4Classes.h"
#include "Common/QORPDFLib/QORPdfServ4Errors.h"
#include "Common/QORPDFLib/QORPdfServ4Strings.h"
#include "Platform/Runtime/Dispatch.h"

namespace pdfserv {
namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;

class clsQORPdfGlobal : public _clsQORPdfGlobal {
 public:
  std::string typeName() const override { return "clsQORPdfGlobal"; }

  std::string GetErrorMessage(int32_t lError) override {
    // Wide arithmetic: any 32-bit number may come in, and only the distance from
    // the base matters.
    const int64_t n = int64_t{lError} - int64_t{kPdfFrontErrorBase};
    if (n >= 0 && n <= 12) return strings().load(text::kFrontErrorsLow + static_cast<int32_t>(n));
    if (n >= 24 && n <= 30) return strings().load(text::kFrontErrorsHigh + static_cast<int32_t>(n - 24));
    // The codes in between name settings that no rule checks; nothing asks for them.
    return strings().load(text::kUnknownError);
  }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<clsQORPdfGlobal>& members() {
    static const rt::DispatchMap<clsQORPdfGlobal> map = [] {
      rt::DispatchMap<clsQORPdfGlobal> m;
      m.method("GetErrorMessage", dispid_global::GetErrorMessage,
               [](clsQORPdfGlobal& o, V& a) { return Variant(o.GetErrorMessage(rt::longArg(a, 0))); });
      return m;
    }();
    return map;
  }
};

}  // namespace

rt::Ref<rt::Object> newQORPdfGlobal() { return rt::Ref<rt::Object>(rt::make<clsQORPdfGlobal>()); }

}  // namespace pdfserv
