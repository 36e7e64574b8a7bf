/*
 * Gives late-bound callers a picture's type and size; all three are registered without a setter,
 * and the source is not exposed.
 */
#include "Platform/Forms/Picture.h"

#include "Platform/Runtime/Dispatch.h"

namespace forms {
namespace {
const rt::DispatchMap<Picture>& pictureMembers() {
  using V = std::vector<rt::Variant>;
  // Built on the first call and shared by all pictures, because each getter receives its picture
  // as an argument.
  static const rt::DispatchMap<Picture> map = [] {
    rt::DispatchMap<Picture> m;
    m.property("Type", 1, [](Picture& p, V&) { return rt::Variant(p.Type()); });
    m.property("Width", 2, [](Picture& p, V&) { return rt::Variant(p.Width()); });
    m.property("Height", 3, [](Picture& p, V&) { return rt::Variant(p.Height()); });
    return m;
  }();
  return map;
}
}  // namespace

int32_t Picture::idOfName(const std::string& name) { return pictureMembers().idOfName(name); }

rt::Variant Picture::invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  return pictureMembers().invoke(*this, dispid, kind, args);
}

}  // namespace forms
