#include "Platform/Forms/UserControl.h"

#include "Platform/Forms/Form.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

// The extender: the host's own properties of the control, then the control's members.
class ExtenderObject : public rt::Object {
 public:
  explicit ExtenderObject(UserControl& c) : control_(&c) {}
  std::string typeName() const override { return control_->typeName(); }

  int32_t idOfName(const std::string& name) override {
    std::string key = rt::memberKey(name);
    if (key == "default") return kDefault;
    if (key == "cancel") return kCancel;
    for (size_t i = 0; i < std::size(kOwn); ++i) {
      if (key == kOwn[i]) return kBase + static_cast<int32_t>(i);
    }
    return control_->idOfName(name);
  }
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override {
    if (dispid == kDefault || dispid == kCancel) {
      bool isDefault = dispid == kDefault;
      if (kind == rt::InvokeKind::PropertyPut || kind == rt::InvokeKind::PropertyPutRef) {
        if (args.empty()) rt::raise(rt::err::WrongArgumentCount);
        bool on = rt::CBool(args.back().deref());
        isDefault ? control_->setExtenderDefault(on) : control_->setExtenderCancel(on);
        return {};
      }
      return rt::Variant(isDefault ? control_->ExtenderDefault() : control_->ExtenderCancel());
    }
    if (dispid < kBase || dispid >= kBase + static_cast<int32_t>(std::size(kOwn))) {
      return control_->invoke(dispid, kind, args);
    }
    // The host's properties are the control's common window members by the same name.
    const char* name = kOwnNames[dispid - kBase];
    return control_->invoke(control_->idOfName(name), kind, args);
  }

 private:
  static constexpr int32_t kBase = 0x7F000000;
  static constexpr int32_t kDefault = 0x7F0000F0, kCancel = 0x7F0000F1;
  static constexpr const char* kOwn[] = {"name", "visible", "left", "top", "width", "height", "tag", "tabindex",
                                         "tabstop", "parent", "container", "enabled"};
  static constexpr const char* kOwnNames[] = {"Name",  "Visible",  "Left",   "Top",       "Width",  "Height",
                                              "Tag",   "TabIndex", "TabStop", "Parent", "Container", "Enabled"};
  rt::Ref<UserControl> control_;
};

}  // namespace

UserControl::UserControl() : bag_(rt::make<PropertyBag>()) {}

UserControl& siteUserControl(ControlHost& host, const rt::Ref<rt::Object>& control, const std::string& name,
                             PropertyBag* bag, Control* container) {
  auto* uc = dynamic_cast<UserControl*>(control.get());
  if (!uc) rt::raise(rt::err::TypeMismatch);
  host.addCreated(rt::Ref<Control>(uc), name, container);
  uc->site(bag);
  return *uc;
}

UserControl::~UserControl() { clearControls(); }

rt::Ref<rt::Object> UserControl::Extender() { return rt::Ref<rt::Object>(rt::make<ExtenderObject>(*this)); }

void UserControl::site(PropertyBag* bag) {
  terminated_ = false;
  shown_ = false;
  fire(Initialize);
  if (bag) {
    fire(ReadProperties, *bag);
  } else {
    fire(InitProperties);
  }
  fire(Resize);
  if (Form* f = form(); f && f->isShown()) formShown();
}

void UserControl::terminate() {
  if (terminated_) return;
  terminated_ = true;
  bag_ = rt::make<PropertyBag>();
  fire(WriteProperties, *bag_);
  fire(Terminate);
}

void UserControl::formShown() {
  if (shown_ || terminated_) return;
  shown_ = true;
  fire(Show);
  fire(Paint);
}

void UserControl::formHidden() {
  if (!shown_) return;
  shown_ = false;
  fire(Hide);
}

const MemberTable& UserControl::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<UserControl> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.readOnly("Controls", [](UserControl& c) { return rt::Variant(c.Controls()); });
    b.readOnly("Extender", [](UserControl& c) { return rt::Variant(c.Extender()); });
    return t;
  }();
  return table;
}

UserControl& siteUserControl(ControlHost& host, const std::string& progId, const std::string& name, PropertyBag* bag,
                             Control* container) {
  return siteUserControl(host, rt::CreateObject(progId), name, bag, container);
}

}  // namespace forms
