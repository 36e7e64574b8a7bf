// An image list: pictures by 1-based index or unique key, for tree views and
// buttons. It is never shown itself.
#pragma once

#include <string>
#include <vector>

#include "Platform/Forms/Control.h"

namespace forms {

class ImageList : public Control {
 public:
  static constexpr bool kTakesFocus = false;
  std::string typeName() const override { return "ImageList"; }

  struct ListImage {
    std::string key;
    rt::Ref<rt::Object> picture;
  };
  // Adds a picture at a 1-based index (0: the end); a key in use raises 35602.
  void Add(rt::Ref<rt::Object> picture, const std::string& key = {}, int32_t index = 0);
  int32_t Count() const { return static_cast<int32_t>(images_.size()); }
  // By 1-based index (35600 outside) or key (35601 when absent).
  const ListImage& Item(const rt::Variant& index) const;
  void Remove(const rt::Variant& index);
  void Clear() { images_.clear(); }

 protected:
  const MemberTable& members() const override;

 private:
  size_t position(const rt::Variant& index) const;
  std::vector<ListImage> images_;
};

}  // namespace forms
