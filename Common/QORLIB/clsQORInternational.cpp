/*
 * Replaces the font of a form and its controls with the system's interface font, unless that font
 * is already the one the forms were designed with. The work runs in one pass: check the argument,
 * fetch and compare the face name, set the form, then try each control. Late-bound calls reach the
 * same method through a shared table of one entry.
 */
#include "Common/QORLIB/clsQORInternational.h"

#include "Common/QORLIB/QorLib4Classes.h"
#include "Platform/Forms/Font.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Text.h"

namespace qorlib {
namespace {

// The face name is read into a buffer of 80 characters, its last for the NUL.
constexpr int32_t kFaceBuffer = 80;

class clsQORInternational : public _clsQORInternational {
 public:
  std::string typeName() const override { return "clsQORInternational"; }

  void QORFontsCorrect(rt::Variant& oForm) override {
    const rt::Variant& v = oForm.deref();
    // A value that is no object, an empty reference and an object of another class all end as a
    // null pointer here, and so in the same error.
    auto* form = v.isObject() ? dynamic_cast<forms::Form*>(v.asObject().get()) : nullptr;
    if (!form) rt::raise(rt::err::TypeMismatch);

    std::string face = rt::left(forms::screenMetrics().interfaceFontName(), kFaceBuffer - 1);
    // The comparison uses the name as cut to 79 characters. On a match even controls with a
    // different font stay as they are.
    if (face == forms::kDesignFontName) return;
    form->font().Name = face;
    for (const auto& control : form->controls()) {
      try {
        // Set by name, so controls of different classes can be tried alike. The try stands inside
        // the loop so that one refusal does not keep the remaining controls from being set.
        rt::setProperty(control.get(), "FontName", rt::Variant(face));
      } catch (const rt::Error&) {
        // A line, a timer or an image has no font: passed over.
      }
    }
  }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  static const rt::DispatchMap<clsQORInternational>& members() {
    using V = std::vector<rt::Variant>;
    static const rt::DispatchMap<clsQORInternational> map = [] {
      rt::DispatchMap<clsQORInternational> m;
      m.method("QORFontsCorrect", dispid_international::QORFontsCorrect, [](clsQORInternational& o, V& a) {
        // Checked before a[0] is touched, since the element is passed on by reference and not as a
        // converted copy.
        if (a.empty()) rt::raise(rt::err::WrongArgumentCount);
        o.QORFontsCorrect(a[0]);
        return rt::Variant();
      });
      return m;
    }();
    return map;
  }
};

}  // namespace

rt::Ref<rt::Object> newQORInternational() { return rt::Ref<rt::Object>(rt::make<clsQORInternational>()); }

}  // namespace qorlib
