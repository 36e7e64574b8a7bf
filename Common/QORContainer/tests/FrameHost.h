// Test fixture: a host's setup form with the frame on it, created by program
// identifier as a host creates it, a tabbed dialog of three tabs inside the frame,
// a host that answers the frame's events from a table of answers and writes down
// every event in order, and a save question answered from a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Common/QORContainer/QORContainer.h"
#include "Common/QORLIB/tests/ReleaseObjects.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/TabbedDialog.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/HelpService.h"

namespace qorcntnr::testing {

using Log = std::vector<std::string>;

using qorlib::testing::raisedBy;

// Message boxes answered in order; each question goes into the event log as
// "Ask <title>", so that it stands among the events where it came; its text and
// its style (buttons and icon) are kept in order.
class AskingDialogs : public sys::DialogService {
 public:
  explicit AskingDialogs(Log& log) : log_(log), previous_(&sys::dialogs()) { sys::setDialogs(this); }
  ~AskingDialogs() override { sys::setDialogs(previous_); }
  std::deque<int32_t> answers;
  std::vector<std::string> prompts;
  std::vector<int32_t> styles;

  int32_t messageBox(const std::string& prompt, int32_t style, const std::string& title) override {
    log_.push_back("Ask " + title);
    prompts.push_back(prompt);
    styles.push_back(style);
    if (answers.empty()) throw std::logic_error("unexpected message box: " + prompt);
    int32_t a = answers.front();
    answers.pop_front();
    return a;
  }
  std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&) override {
    throw std::logic_error("unexpected input box");
  }

 private:
  Log& log_;
  sys::DialogService* previous_;
};

// The host form's side of the protocol, with the answers a test gives it.
class Host : public __QORContainer {
 public:
  Host(Log& log, forms::Form& form) : log_(log), form_(form) {}
  bool refuseVerify = false, refuseSave = false, keepOpen = false, failSave = false;
  std::vector<std::tuple<std::string, int32_t, std::string>> linksToWrite;  // written in SettingsSave
  std::vector<int32_t> dispids;

  rt::Variant invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& a) override {
    dispids.push_back(id);
    return __QORContainer::invoke(id, kind, a);
  }
  void Error(int32_t lError, const std::string& strError, const std::string& strSource, int32_t) override {
    log_.push_back("Error " + std::to_string(lError) + " " + strSource + " " + strError);
  }
  void ResourcesLoad() override { log_.push_back("ResourcesLoad"); }
  void SettingsNew() override { log_.push_back("SettingsNew"); }
  void SettingsFill() override { log_.push_back("SettingsFill"); }
  void SettingsVerify(bool& bCancel) override {
    log_.push_back("SettingsVerify");
    bCancel = refuseVerify;
  }
  void SettingsSave(bool& bCancel) override {
    log_.push_back("SettingsSave");
    if (failSave) rt::raise(70, "Host.SettingsSave", "Permission denied");
    for (const auto& [source, type, destination] : linksToWrite) setup->Links()->Add(source, type, destination);
    setup->CustomProperties()->Add("Saved", "yes");
    bCancel = refuseSave;
  }
  void Unload(bool& bCancel, bool bUserCanceled) override {
    log_.push_back(std::string("Unload userCanceled=") + (bUserCanceled ? "True" : "False"));
    // A host that lets the form go leaves bCancel as the frame passed it.
    if (keepOpen) bCancel = true;
    if (!bCancel) form_.Hide();
  }
  rt::Ref<orvane::ReleaseSetupData> setup;

 private:
  Log& log_;
  forms::Form& form_;
};

class FrameHost : public ::testing::Test {
 public:
  explicit FrameHost(bool withTabControl = true) {
    sys::setHelp(&help);
    control = rt::CreateObject(kProgIdQORContainer);
    frameControl = &forms::siteUserControl(*form, control, "QORContainer1");
    frame = rt::queryInterface<_QORContainer>(control);
    if (withTabControl) tabs = &form->add<forms::TabbedDialog>("SSTab1", frameControl);
    setup = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
    facts = rt::queryInterface<orvane::MemoryReleaseSetup>(setup);
    facts->put_BatchDefName("Invoices");
    facts->put_DocClassName("Invoice");
    facts->put_IsNew(0);
    host = rt::make<Host>(log, *form);
    host->setup = setup;
    rt::queryInterface<IQORContainerEvents>(control)->Advise(rt::Ref<rt::Object>(host));
  }
  ~FrameHost() override {
    // The test's form goes without questions.
    host->keepOpen = false;
    host->failSave = false;
    if (frame->get_Dirty()) frame->put_Dirty(false);
    forms::Unload(*form);
    sys::setHelp(nullptr);
  }

  // The host's form as its designer saved it, initialised with the setup and shown.
  void start() {
    applyDesignLayout(*frameControl);
    frame->Init(setup.get());
    form->Show();
    log.clear();
  }
  // The host marks a change of its settings.
  void edit() { frame->put_Dirty(true); }

  forms::CommandButton& button(const std::string& name) { return frameControl->control<forms::CommandButton>(name); }
  forms::TextBox& nameBox() { return frameControl->control<forms::TextBox>("txtReleaseScriptName"); }
  // Whether the setup was committed (the host's save wrote "Saved").
  bool committed() {
    auto copy = facts->CommittedCopy();
    for (const rt::Variant& v : copy->CustomProperties()->enumerate()) {
      if (rt::CStr(rt::getProperty(v.asObject().get(), "Name")) == "Saved") return true;
    }
    return false;
  }

  Log log;
  forms::ScriptedUser user;
  AskingDialogs dialogs{log};
  sys::RecordingHelp help;
  rt::Ref<forms::Form> form = rt::make<forms::Form>();
  rt::Ref<rt::Object> control;
  forms::UserControl* frameControl = nullptr;
  rt::Ref<_QORContainer> frame;
  forms::TabbedDialog* tabs = nullptr;
  rt::Ref<orvane::ReleaseSetupData> setup;
  rt::Ref<orvane::MemoryReleaseSetup> facts;
  rt::Ref<Host> host;
};

}  // namespace qorcntnr::testing
