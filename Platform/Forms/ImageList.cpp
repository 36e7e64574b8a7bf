#include "Platform/Forms/ImageList.h"

#include "Platform/Forms/CommonControlErrors.h"
#include "Platform/Runtime/Error.h"

namespace forms {

void ImageList::Add(rt::Ref<rt::Object> picture, const std::string& key, int32_t index) {
  if (!key.empty()) {
    for (const auto& i : images_) {
      if (i.key == key) rt::raise(err::KeyNotUnique, "", "Key is not unique in collection");
    }
  }
  if (index < 0 || index > Count() + 1) rt::raise(err::IndexOutOfBounds, "", "Index out of bounds");
  size_t at = index == 0 ? images_.size() : static_cast<size_t>(index - 1);
  images_.insert(images_.begin() + static_cast<std::ptrdiff_t>(at), ListImage{key, std::move(picture)});
}

size_t ImageList::position(const rt::Variant& index) const {
  const rt::Variant& v = index.deref();
  if (v.type() == rt::VarType::String) {
    for (size_t i = 0; i < images_.size(); ++i) {
      if (images_[i].key == v.asString()) return i;
    }
    rt::raise(err::ElementNotFoundInCollection, "", "Element not found");
  }
  int32_t i = rt::CLng(v);
  if (i < 1 || i > Count()) rt::raise(err::IndexOutOfBounds, "", "Index out of bounds");
  return static_cast<size_t>(i - 1);
}

const ImageList::ListImage& ImageList::Item(const rt::Variant& index) const { return images_[position(index)]; }

void ImageList::Remove(const rt::Variant& index) {
  images_.erase(images_.begin() + static_cast<std::ptrdiff_t>(position(index)));
}

const MemberTable& ImageList::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<ImageList> b(t);
    addIdentityMembers(b);
    b.readOnly("Count", [](ImageList& c) { return c.Count(); });
    b.method("Picture", [](ImageList& c, Args& a) { return rt::Variant(c.Item(rt::arg(a, 0)).picture); });
    return t;
  }();
  return table;
}

}  // namespace forms
