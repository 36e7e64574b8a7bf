#include "Platform/Forms/Frame.h"

namespace forms {

const MemberTable& Frame::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<Frame> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Caption", [](Frame& c) { return c.Caption(); },
                  [](Frame& c, const rt::Variant& v) { c.setCaption(rt::CStr(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms
