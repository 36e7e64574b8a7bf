// The member groups that the kinds of control combine into their tables.
#pragma once

#include "Platform/Runtime/Convert.h"

namespace forms {

// A null pointer still gives a Variant, one that holds an empty object reference.
rt::Variant objectOrNothing(rt::Object* o);
// The form a control is on, as an automation object (null when it is on none).
rt::Object* formObjectOf(const Control& c);

// The accessors take Control&, not T&, so one set of lambdas serves the different kinds. Width and
// Height are left to addWindowMembers; a kind that uses only this group gets a position but no
// size by name.
template <class T>
void Control::addIdentityMembers(MemberBuilder<T>& b) {
  b.readOnly("Name", [](Control& c) { return c.Name(); });
  b.readOnly("Index", [](Control& c) {
    // The typed Index() returns -1 for a control outside an array, while the late-bound read
    // raises.
    if (c.Index() < 0) rt::raise(343);  // "Object not an array"
    return c.Index();
  });
  b.prop("Tag", [](Control& c) { return c.Tag(); }, [](Control& c, const rt::Variant& v) { c.setTag(rt::CStr(v)); });
  // Goes through formObjectOf because Control.h only declares Form; turning it into an rt::Object
  // needs the complete type, which Control.cpp includes.
  b.readOnly("Parent", [](Control& c) { return objectOrNothing(formObjectOf(c)); });
  b.readOnly("Container", [](Control& c) { return objectOrNothing(c.Container()); });
  // The setter runs through Move with the other three values unchanged, so it also notifies.
  b.prop("Left", [](Control& c) { return c.Left(); }, [](Control& c, const rt::Variant& v) { c.setLeft(rt::CLng(v)); });
  b.prop("Top", [](Control& c) { return c.Top(); }, [](Control& c, const rt::Variant& v) { c.setTop(rt::CLng(v)); });
}

// Brings in the identity group itself, so a kind that uses this one need not add that group
// separately.
template <class T>
void Control::addWindowMembers(MemberBuilder<T>& b) {
  addIdentityMembers(b);
  b.readOnly("hWnd", [](Control& c) { return c.hWnd(); });
  b.prop("Width", [](Control& c) { return c.Width(); }, [](Control& c, const rt::Variant& v) { c.setWidth(rt::CLng(v)); });
  b.prop("Height", [](Control& c) { return c.Height(); },
         [](Control& c, const rt::Variant& v) { c.setHeight(rt::CLng(v)); });
  // setVisible and setEnabled are virtual, so a late-bound assignment also runs a kind's own
  // override.
  b.prop("Visible", [](Control& c) { return c.Visible(); },
         [](Control& c, const rt::Variant& v) { c.setVisible(rt::CBool(v)); });
  b.prop("Enabled", [](Control& c) { return c.Enabled(); },
         [](Control& c, const rt::Variant& v) { c.setEnabled(rt::CBool(v)); });
  b.prop("TabIndex", [](Control& c) { return c.TabIndex(); },
         [](Control& c, const rt::Variant& v) { c.setTabIndex(rt::CInt(v)); });
  b.prop("MousePointer", [](Control& c) { return c.MousePointer(); },
         [](Control& c, const rt::Variant& v) { c.setMousePointer(rt::CInt(v)); });
  b.prop("ToolTipText", [](Control& c) { return c.ToolTipText(); },
         [](Control& c, const rt::Variant& v) { c.setToolTipText(rt::CStr(v)); });
  b.method("Move", [](Control& c, Args& a) {
    // A missing argument keeps the current value: a call giving only 100 for the left edge changes
    // neither top nor size.
    auto opt = [&](size_t i, int32_t dflt) { return rt::arg(a, i).isMissing() ? dflt : rt::CLng(rt::arg(a, i)); };
    // All four values go in one call, so a combined move and resize sends one notification and
    // runs resized() at most once.
    c.Move(opt(0, c.Left()), opt(1, c.Top()), opt(2, c.Width()), opt(3, c.Height()));
    return rt::Variant();
  });
  b.method("Refresh", [](Control& c, Args&) {
    c.Refresh();
    return rt::Variant();
  });
  // An ordinary `if`, so the body compiles for each T, which works because the lambdas need only
  // Control. A kind whose kTakesFocus is false gets neither name from this group.
  if (T::kTakesFocus) {
    b.prop("TabStop", [](Control& c) { return c.TabStop(); },
           [](Control& c, const rt::Variant& v) { c.setTabStop(rt::CBool(v)); });
    b.method("SetFocus", [](Control& c, Args&) {
      c.SetFocus();
      return rt::Variant();
    });
  }
}

// font() returns the control's own Font by reference, so each setter changes one field and leaves
// the others as they were.
template <class T>
void Control::addFontMembers(MemberBuilder<T>& b) {
  b.prop("FontName", [](Control& c) { return c.font().Name; },
         [](Control& c, const rt::Variant& v) { c.font().Name = rt::CStr(v); });
  // CDbl keeps a fractional size such as 8.25 through the conversion, where an integer conversion
  // would round it.
  b.prop("FontSize", [](Control& c) { return c.font().Size; },
         [](Control& c, const rt::Variant& v) { c.font().Size = rt::CDbl(v); });
  b.prop("FontBold", [](Control& c) { return c.font().Bold; },
         [](Control& c, const rt::Variant& v) { c.font().Bold = rt::CBool(v); });
  b.prop("FontItalic", [](Control& c) { return c.font().Italic; },
         [](Control& c, const rt::Variant& v) { c.font().Italic = rt::CBool(v); });
}

template <class T>
void Control::addColorMembers(MemberBuilder<T>& b) {
  // CLng gives a signed 32-bit number, so a system colour, which has its top bit set, is passed as
  // a negative value: 0x8000000F is -2147483633.
  b.prop("BackColor", [](Control& c) { return c.BackColor(); },
         [](Control& c, const rt::Variant& v) { c.setBackColor(rt::CLng(v)); });
  b.prop("ForeColor", [](Control& c) { return c.ForeColor(); },
         [](Control& c, const rt::Variant& v) { c.setForeColor(rt::CLng(v)); });
}

}  // namespace forms
