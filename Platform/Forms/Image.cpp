#include "Platform/Forms/Image.h"

namespace forms {

const MemberTable& Image::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<Image> b(t);
    addWindowMembers(b);
    b.defaultProp("Picture", [](Image& c) { return rt::Variant(c.Picture()); },
                  [](Image& c, const rt::Variant& v) { c.setPicture(v.isObject() ? v.asObject() : rt::Ref<rt::Object>()); });
    b.prop("Stretch", [](Image& c) { return c.Stretch(); },
           [](Image& c, const rt::Variant& v) { c.setStretch(rt::CBool(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms
