#include "Platform/Forms/PictureBox.h"

namespace forms {

void PictureBox::setPicture(rt::Ref<rt::Object> picture) {
  picture_ = std::move(picture);
  fire(Change);
  Refresh();
}

void PictureBox::Refresh() {
  if (isShown()) fire(Paint);
}

const MemberTable& PictureBox::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<PictureBox> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Picture", [](PictureBox& c) { return rt::Variant(c.Picture()); },
                  [](PictureBox& c, const rt::Variant& v) {
                    c.setPicture(v.isObject() ? v.asObject() : rt::Ref<rt::Object>());
                  });
    b.prop("AutoRedraw", [](PictureBox& c) { return c.AutoRedraw(); },
           [](PictureBox& c, const rt::Variant& v) { c.setAutoRedraw(rt::CBool(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms
