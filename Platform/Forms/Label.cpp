#include "Platform/Forms/Label.h"

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Runtime/Error.h"

namespace forms {

void Label::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  notifyChanged(*this);
  fire(Change);
}

void Label::setAlignment(int16_t a) {
  if (a < 0 || a > 2) rt::raise(rt::err::InvalidPropertyValue);
  alignment_ = a;
}

const MemberTable& Label::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<Label> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Caption", [](Label& c) { return c.Caption(); },
                  [](Label& c, const rt::Variant& v) { c.setCaption(rt::CStr(v)); });
    b.prop("Alignment", [](Label& c) { return c.Alignment(); },
           [](Label& c, const rt::Variant& v) { c.setAlignment(rt::CInt(v)); });
    b.prop("AutoSize", [](Label& c) { return c.AutoSize(); },
           [](Label& c, const rt::Variant& v) { c.setAutoSize(rt::CBool(v)); });
    b.prop("WordWrap", [](Label& c) { return c.WordWrap(); },
           [](Label& c, const rt::Variant& v) { c.setWordWrap(rt::CBool(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms
