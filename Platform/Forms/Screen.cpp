#include "Platform/Forms/Screen.h"

#include "Platform/Forms/Font.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Service.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace forms {
namespace {

ServiceSlot<ScreenMetrics>& slot() {
  static FixedScreenMetrics fallback;
  static ServiceSlot<ScreenMetrics> s(fallback);
  return s;
}

const rt::DispatchMap<Screen>& screenMembers() {
  using V = std::vector<rt::Variant>;
  static const rt::DispatchMap<Screen> map = [] {
    rt::DispatchMap<Screen> m;
    m.property(
        "MousePointer", 1, [](Screen& s, V&) { return rt::Variant(s.MousePointer()); },
        [](Screen& s, V&, const rt::Variant& v) { s.setMousePointer(rt::CInt(v)); });
    m.property("ActiveForm", 2, [](Screen& s, V&) { return rt::Variant(rt::Ref<rt::Object>(s.ActiveForm())); });
    m.property("ActiveControl", 3,
               [](Screen& s, V&) { return rt::Variant(rt::Ref<rt::Object>(s.ActiveControl())); });
    m.property("TwipsPerPixelX", 4, [](Screen& s, V&) { return rt::Variant(s.TwipsPerPixelX()); });
    m.property("TwipsPerPixelY", 5, [](Screen& s, V&) { return rt::Variant(s.TwipsPerPixelY()); });
    m.property("Width", 6, [](Screen& s, V&) { return rt::Variant(s.Width()); });
    m.property("Height", 7, [](Screen& s, V&) { return rt::Variant(s.Height()); });
    return m;
  }();
  return map;
}

}  // namespace

std::string FixedScreenMetrics::interfaceFontName() const { return fontName.empty() ? kDesignFontName : fontName; }

ScreenMetrics& screenMetrics() { return slot().current(); }
ScreenMetrics* setScreenMetrics(ScreenMetrics* metrics) { return slot().install(metrics); }

Form* Screen::ActiveForm() const { return activeForm(); }

Control* Screen::ActiveControl() const {
  Form* f = activeForm();
  return f ? f->ActiveControl() : nullptr;
}

int32_t Screen::idOfName(const std::string& name) { return screenMembers().idOfName(name); }

rt::Variant Screen::invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  return screenMembers().invoke(*this, dispid, kind, args);
}

Screen& screen() {
  // Kept for the thread's whole life; a reference is held so that clients may hold
  // it in Refs too.
  thread_local rt::Ref<Screen> s = rt::make<Screen>();
  return *s;
}

}  // namespace forms
