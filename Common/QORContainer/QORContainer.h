// The frame control of a release script's setup form (library prjQORContainer4,
// ProgID "prjQORContainer4.QORContainer"): the batch and document class labels, the
// optional release-script-name row, the OK, Cancel, Apply and Help buttons, dirty
// tracking and the save, unload and error protocol with the host form.
//
// A host creates it by program identifier, sites it on its form
// (forms::siteUserControl), places a tabbed dialog ("SSTab") inside it with its own
// controls on the tabs, connects a __QORContainer sink through
// IQORContainerEvents::Advise and calls Init with the release setup data before it
// shows the form. The control is both a forms::UserControl and a _QORContainer; late
// bound, it answers the dispatch identifiers below. ARCHITECTURE.md tells the whole
// protocol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Forms/UserControl.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Object.h"

namespace qorcntnr {

inline constexpr const char* kProgIdQORContainer = "prjQORContainer4.QORContainer";

// Dispatch identifiers of _QORContainer.
namespace dispid {
inline constexpr int32_t Init = 0x60030018;
inline constexpr int32_t LinksVerify = 0x68030005;
inline constexpr int32_t ScriptName = 0x68030004;
inline constexpr int32_t Dirty = 0x68030003;
inline constexpr int32_t HelpFileName = 0x68030002;
inline constexpr int32_t HTMLHelpContextID = 0x68030001;
inline constexpr int32_t ShowAboutBox = -552;
inline constexpr int32_t ReleaseScriptName = 0x6803001A;
}  // namespace dispid

// Dispatch identifiers of the events (__QORContainer).
namespace dispid_events {
inline constexpr int32_t Error = 1;           // long lError, text strError, text strSource, long lLine
inline constexpr int32_t ResourcesLoad = 2;
inline constexpr int32_t SettingsSave = 3;    // Boolean bCancel, by reference
inline constexpr int32_t SettingsVerify = 4;  // Boolean bCancel, by reference
inline constexpr int32_t SettingsFill = 5;
inline constexpr int32_t SettingsNew = 6;
inline constexpr int32_t Unload = 7;          // Boolean bCancel by reference, Boolean bUserCanceled
}  // namespace dispid_events

// The frame's own errors (shown by its requirements test, never raised to a host).
inline constexpr int32_t kErrInitNotCalled = static_cast<int32_t>(0x80040001u);
inline constexpr int32_t kErrNoTabControl = static_cast<int32_t>(0x80040002u);

// The members in the order of the interface's function table.
class _QORContainer : public virtual rt::Object {
 public:
  // Takes the setup data (null: the host gets 91 after the requirement message),
  // finds the tabbed dialog, raises ResourcesLoad and SettingsNew or SettingsFill.
  virtual void Init(orvane::ReleaseSetupData* oSetupData) = 0;
  virtual bool get_LinksVerify() = 0;
  virtual void put_LinksVerify(bool value) = 0;
  virtual std::string get_ScriptName() = 0;
  virtual void put_ScriptName(const std::string& value) = 0;
  virtual bool get_Dirty() = 0;
  virtual void put_Dirty(bool value) = 0;
  virtual std::string get_HelpFileName() = 0;
  virtual void put_HelpFileName(const std::string& value) = 0;
  virtual int32_t get_HTMLHelpContextID() = 0;
  virtual void put_HTMLHelpContextID(int32_t value) = 0;
  virtual void ShowAboutBox() = 0;
  virtual bool get_ReleaseScriptName() = 0;
  virtual void put_ReleaseScriptName(bool value) = 0;
};

// The event sink a host connects. The frame calls it late bound (invoke with the
// event's dispatch identifier and its arguments, bCancel by reference), so any
// object answering those identifiers serves; a C++ host derives from this class and
// overrides the events it handles.
class __QORContainer : public virtual rt::Object {
 public:
  virtual void Error(int32_t /*lError*/, const std::string& /*strError*/, const std::string& /*strSource*/,
                     int32_t /*lLine*/) {}
  virtual void ResourcesLoad() {}
  virtual void SettingsSave(bool& /*bCancel*/) {}
  virtual void SettingsVerify(bool& /*bCancel*/) {}
  virtual void SettingsFill() {}
  virtual void SettingsNew() {}
  virtual void Unload(bool& /*bCancel*/, bool /*bUserCanceled*/) {}

  std::string typeName() const override { return "__QORContainer"; }
  int32_t idOfName(const std::string& name) override {
    static const char* const names[] = {"error",        "resourcesload", "settingssave", "settingsverify",
                                        "settingsfill", "settingsnew",   "unload"};
    std::string key = rt::memberKey(name);
    for (int32_t i = 0; i < 7; ++i) {
      if (key == names[i]) return i + 1;
    }
    return rt::DISPID_UNKNOWN;
  }
  rt::Variant invoke(int32_t id, rt::InvokeKind, std::vector<rt::Variant>& a) override {
    switch (id) {
      case dispid_events::Error:
        Error(rt::longArg(a, 0), rt::textArg(a, 1), rt::textArg(a, 2), rt::longArg(a, 3));
        return {};
      case dispid_events::ResourcesLoad:
        ResourcesLoad();
        return {};
      case dispid_events::SettingsSave:
      case dispid_events::SettingsVerify:
      case dispid_events::Unload: {
        if (a.empty()) rt::raise(rt::err::WrongArgumentCount);
        bool cancel = rt::CBool(a[0].deref());
        if (id == dispid_events::SettingsSave) SettingsSave(cancel);
        if (id == dispid_events::SettingsVerify) SettingsVerify(cancel);
        if (id == dispid_events::Unload) Unload(cancel, rt::CBool(rt::arg(a, 1)));
        a[0].assign(rt::Variant(cancel));
        return {};
      }
      case dispid_events::SettingsFill:
        SettingsFill();
        return {};
      case dispid_events::SettingsNew:
        SettingsNew();
        return {};
      default:
        rt::raise(rt::err::NoSuchMember);
    }
  }
};

// The frame's connection point for __QORContainer sinks.
class IQORContainerEvents : public virtual rt::Object {
 public:
  // Connects a sink; the cookie disconnects it (unknown: rt::CONNECT_E_NOCONNECTION).
  virtual uint32_t Advise(rt::Ref<rt::Object> sink) = 0;
  virtual void Unadvise(uint32_t cookie) = 0;
};

// What a form designer does when the host places the frame: runs the frame's
// design-time layout once (the frame, its tab control and the parent form take
// their standard sizes and settings). A host that builds its form in code calls
// this after placing the frame and the tab control, before Init.
inline void applyDesignLayout(forms::UserControl& frame) {
  bool userMode = frame.Ambient().UserMode;
  frame.Ambient().UserMode = false;
  frame.Refresh();
  frame.Ambient().UserMode = userMode;
}

}  // namespace qorcntnr
