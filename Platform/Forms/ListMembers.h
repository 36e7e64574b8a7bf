// The late-bound members that list boxes and combo boxes share.
#pragma once

#include "Platform/Forms/Control.h"

namespace forms {

template <class T>
void addListMembers(MemberBuilder<T>& b) {
  b.readOnly("Sorted", [](T& c) { return c.Sorted(); });
  b.prop("ListIndex", [](T& c) { return c.ListIndex(); },
         [](T& c, const rt::Variant& v) { c.setListIndex(rt::CLng(v)); });
  b.readOnly("ListCount", [](T& c) { return c.ListCount(); });
  b.readOnly("NewIndex", [](T& c) { return c.NewIndex(); });
  b.indexed(
      "List", [](T& c, const Args& a) { return c.List(rt::CLng(rt::arg(a, 0))); },
      [](T& c, const Args& a, const rt::Variant& v) { c.setList(rt::CLng(rt::arg(a, 0)), rt::CStr(v)); });
  b.indexed(
      "ItemData", [](T& c, const Args& a) { return c.ItemData(rt::CLng(rt::arg(a, 0))); },
      [](T& c, const Args& a, const rt::Variant& v) { c.setItemData(rt::CLng(rt::arg(a, 0)), rt::CLng(v)); });
  b.method("AddItem", [](T& c, Args& a) {
    c.AddItem(rt::CStr(rt::arg(a, 0)), rt::arg(a, 1).isMissing() ? -1 : rt::CLng(rt::arg(a, 1)));
    return rt::Variant();
  });
  b.method("RemoveItem", [](T& c, Args& a) {
    c.RemoveItem(rt::CLng(rt::arg(a, 0)));
    return rt::Variant();
  });
  b.method("Clear", [](T& c, Args&) {
    c.Clear();
    return rt::Variant();
  });
}

}  // namespace forms
