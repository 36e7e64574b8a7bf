#include "Platform/Forms/Line.h"

namespace forms {

const MemberTable& Line::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<Line> b(t);
    b.readOnly("Name", [](Line& c) { return c.Name(); });
    b.prop("Tag", [](Line& c) { return c.Tag(); }, [](Line& c, const rt::Variant& v) { c.setTag(rt::CStr(v)); });
    b.prop("Visible", [](Line& c) { return c.Visible(); },
           [](Line& c, const rt::Variant& v) { c.setVisible(rt::CBool(v)); });
    b.prop("X1", [](Line& c) { return c.X1; }, [](Line& c, const rt::Variant& v) { c.X1 = rt::CLng(v); });
    b.prop("Y1", [](Line& c) { return c.Y1; }, [](Line& c, const rt::Variant& v) { c.Y1 = rt::CLng(v); });
    b.prop("X2", [](Line& c) { return c.X2; }, [](Line& c, const rt::Variant& v) { c.X2 = rt::CLng(v); });
    b.prop("Y2", [](Line& c) { return c.Y2; }, [](Line& c, const rt::Variant& v) { c.Y2 = rt::CLng(v); });
    b.prop("BorderColor", [](Line& c) { return c.BorderColor; },
           [](Line& c, const rt::Variant& v) { c.BorderColor = rt::CLng(v); });
    b.prop("BorderWidth", [](Line& c) { return c.BorderWidth; },
           [](Line& c, const rt::Variant& v) { c.BorderWidth = rt::CInt(v); });
    return t;
  }();
  return table;
}

}  // namespace forms
