// A picture object (bitmap or icon) as controls hold it in their Picture property.
// The model keeps what the pack looks at (kind, size, where it came from); the view
// loads the pixels.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Object.h"

namespace forms {

namespace pictureType {
inline constexpr int16_t None = 0, Bitmap = 1, Metafile = 2, Icon = 3;
}  // namespace pictureType

class Picture : public rt::Object {
 public:
  Picture(int16_t type, int32_t width, int32_t height, std::string source = {})
      : type_(type), width_(width), height_(height), source_(std::move(source)) {}

  std::string typeName() const override { return "Picture"; }
  int16_t Type() const { return type_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const std::string& source() const { return source_; }

  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 private:
  int16_t type_;
  int32_t width_, height_;
  std::string source_;
};

}  // namespace forms
