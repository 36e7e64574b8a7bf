// A host form with one PDF settings panel placed on it by program identifier, a
// scripted user, a journal of the panel's events, release setups in memory and in
// the capture database, and workgroup hubs written by the hub server program.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/QORLinksCtl/QORLinks.h"
#include "Common/QORPDFCtl/QORPdfCtl4.h"
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/OrvaneCapture/DbReleaseSetupData.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/OrvaneCapture/tests/ReleaseSetups.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/tests/RaisedError.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"

namespace qorpdfctl::testing {

// The number, source and description of what a call raised; 0 when it raised nothing.
using rt::test::Raised;
inline Raised raised(const std::function<void()>& call) { return rt::test::raisedWhole(call); }

using orvane::testing::DatabaseSetups;
using orvane::testing::MemorySetups;

// The value of a custom property, "<none>" when the setup has none of that name.
inline std::string property(orvane::ReleaseSetupData& setup, const std::string& name) {
  for (const rt::Variant& v : setup.CustomProperties()->enumerate()) {
    auto p = rt::Ref<orvane::ReleaseCustomProperty>(rt::objectAs<orvane::ReleaseCustomProperty>(v));
    if (p->get_Name() == name) return p->get_Value();
  }
  return "<none>";
}

// The caption of the about box a host opens by the panel's dispatch identifier -552;
// the user reads it and clicks OK.
inline std::string aboutBoxCaption(forms::ScriptedUser& user, rt::Object& panel) {
  std::string caption;
  user.inModal([&](forms::Form& f) { caption = f.Caption(); });
  user.clickOn("cmdOK");
  std::vector<rt::Variant> none;
  panel.invoke(-552, rt::InvokeKind::Method, none);
  return caption;
}

// The index of the item with exactly this text, -1 for none.
inline int32_t indexOf(const forms::ComboBox& c, const std::string& text) {
  for (int32_t i = 0; i < c.ListCount(); ++i) {
    if (c.List(i) == text) return i;
  }
  return -1;
}

// Workgroup hubs as the hub server program writes them.
struct Hubs {
  std::string root = sys::createWorkingFolder("hubs");

  // A hub with these workflows (none: the tree and tables only) and dictionary files.
  std::string hub(const std::string& name, const std::vector<std::string>& workflows,
                  const std::vector<std::string>& dictionaries = {}) {
    const std::string folder = sys::joinPath(root, name);
    sys::createFolder(folder);
    sys::ScopedClock realClock(std::make_shared<sys::RealClock>());
    std::vector<std::vector<std::string>> runs;
    if (workflows.empty()) runs.push_back({QORHUBSERVER_PATH, folder, "--once"});
    for (const std::string& w : workflows) runs.push_back({QORHUBSERVER_PATH, folder, "--create-workflow", w});
    for (const auto& argv : runs) {
      auto p = sys::Process::start(argv);
      EXPECT_TRUE(p->wait(60000));
      EXPECT_EQ(p->exitCode(), 0);
    }
    for (const std::string& d : dictionaries) sys::writeFile(sys::joinPath(folder, "DICTIONARIES/" + d), "words");
    return folder;
  }
  // An existing folder that is no hub.
  std::string plainFolder() {
    const std::string folder = sys::joinPath(root, "plain");
    if (!sys::folderExists(folder)) sys::createFolder(folder);
    return folder;
  }
  std::string missing() const { return sys::joinPath(root, "no-such-hub"); }
};

// A host object with an Enabled property, as a host registers its OK button.
class HostButton : public rt::Object {
 public:
  bool enabled = true;
  std::vector<bool> writes;
  std::vector<int16_t> pointers;  // the application's mouse pointer at each write
  std::string typeName() const override { return "HostButton"; }
  int32_t idOfName(const std::string& name) override {
    return rt::memberKey(name) == "enabled" ? 1 : rt::DISPID_UNKNOWN;
  }
  rt::Variant invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& a) override {
    if (id != 1) rt::raise(rt::err::NoSuchMember);
    if (kind == rt::InvokeKind::PropertyPut) {
      enabled = rt::CBool(a.back().deref());
      writes.push_back(enabled);
      pointers.push_back(forms::screen().MousePointer());
      return {};
    }
    return rt::Variant(enabled);
  }
};

// A form hosting one panel, shown, with the panel's events journalled.
class PanelHost {
 public:
  explicit PanelHost(const char* progId) {
    form = rt::make<forms::Form>();
    form->setCaption("Host");
    form->Move(0, 0, 8000, 6000);
    uc = &forms::siteUserControl(*form, progId, "QORPdf1");
    ok = &form->add<forms::CommandButton>("cmdOK");
    ok->Move(6000, 5300, 1000, 360);
    sink = rt::make<QORPdfEvents>();
    sink->Change = [this] {
      events.push_back("Change");
      if (onChange) onChange();
    };
    sink->Error = [this](int32_t& n, std::string& msg, std::string& file, int16_t& line, bool& reRaise,
                         bool& display) {
      events.push_back("Error(" + std::to_string(n) + "," + msg + "," + file + "," + std::to_string(line) + "," +
                       (reRaise ? "T" : "F") + "," + (display ? "T" : "F") + ")");
    };
    rt::queryInterface<IQORPdfEvents>(rt::Ref<rt::Object>(uc))->Advise(sink);
  }
  ~PanelHost() {
    if (form->loaded()) forms::Unload(*form);
  }
  template <class T>
  T& control(const std::string& name) const {
    return uc->control<T>(name);
  }
  // The name of the panel's control that holds the focus, or holds the constituent
  // that does ("" for none).
  std::string focused() const {
    forms::Control* c = form->ActiveControl();
    while (c) {
      auto* inner = dynamic_cast<forms::Control*>(c->host());
      if (!inner || inner == uc) break;
      c = inner;
    }
    return c ? c->Name() : "";
  }
  int count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event ? 1 : 0;
    return n;
  }

  rt::Ref<forms::Form> form;
  forms::UserControl* uc = nullptr;
  forms::CommandButton* ok = nullptr;
  rt::Ref<QORPdfEvents> sink;
  std::vector<std::string> events;
  std::function<void()> onChange;
};

// A fixture of one panel on its interface `Iface`: a scripted user, a release setup
// in memory, a new host with a new panel on each reset (the test's constructor makes
// the first), and the panel's controls by name.
template <class Iface>
class PanelTest : public ::testing::Test {
 public:
  explicit PanelTest(const char* progId) : progId_(progId) {}
  void reset() {
    host.reset();
    host = std::make_unique<PanelHost>(progId_);
    panel = rt::queryInterface<Iface>(rt::Ref<rt::Object>(host->uc));
  }
  forms::ComboBox& combo(const std::string& name) { return host->control<forms::ComboBox>(name); }
  forms::CheckBox& check(const std::string& name) { return host->control<forms::CheckBox>(name); }
  forms::TextBox& box(const std::string& name) { return host->control<forms::TextBox>(name); }
  // Each named control shows its caption; each list holds exactly these items with
  // these numbers, in order.
  using Items = std::vector<std::pair<std::string, int32_t>>;
  void expectCaptions(const std::vector<std::pair<std::string, std::string>>& captions) {
    for (const auto& [name, caption] : captions) {
      EXPECT_EQ(rt::CStr(rt::getProperty(&host->control<forms::Control>(name), "Caption")), caption) << name;
    }
  }
  void expectItems(const std::string& list, const Items& expected) {
    forms::ComboBox& c = combo(list);
    Items items;
    for (int32_t i = 0; i < c.ListCount(); ++i) items.emplace_back(c.List(i), c.ItemData(i));
    EXPECT_EQ(items, expected) << list;
  }
  rt::Ref<qorlinks::_QORLinks> grid() {
    return rt::queryInterface<qorlinks::_QORLinks>(
        rt::Ref<rt::Object>(&host->uc->control<forms::UserControl>("PDFHeaderLinks")));
  }

  forms::ScriptedUser user;
  std::unique_ptr<PanelHost> host;
  rt::Ref<Iface> panel;
  rt::Ref<orvane::ReleaseSetupData> setup = MemorySetups().open();

 private:
  const char* progId_;
};

}  // namespace qorpdfctl::testing
