// A host form with a links grid placed on it by program identifier, a scripted
// user, and a journal of the grid's events in the order they came.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/QORLinksCtl/QORLinks.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/Forms/VScrollBar.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/tests/RaisedError.h"

namespace qorlinks::testing {

// The number, source and description of what a call raised; 0 when it raised nothing.
using rt::test::Raised;
inline Raised raised(const std::function<void()>& call) { return rt::test::raisedWhole(call); }

class GridTest : public ::testing::Test {
 protected:
  // The grid as a release-setup form has it after the designer placed it.
  GridTest() { place(nullptr); }
  ~GridTest() override {
    if (form->loaded()) forms::Unload(*form);
  }

  void place(forms::PropertyBag* bag, const std::string& name = "lnkLinks") {
    uc = &forms::siteUserControl(*form, kProgIdQORLinks, name, bag);
    grid = rt::queryInterface<_QORLinks>(rt::Ref<rt::Object>(uc));
    journal = rt::make<QORLinksEvents>();
    record(*journal);
    grid->Advise(journal);
  }

  // Every event is journalled by name ("ScrollChange(3)", "Error(...)").
  void record(QORLinksEvents& e) {
    e.ScrollChange = [this](int16_t& i) { events.push_back("ScrollChange(" + std::to_string(i) + ")"); };
    e.Change = [this] { events.push_back("Change"); };
    e.TextChange = [this](const std::string& s) { events.push_back("TextChange(" + s + ")"); };
    e.BeforeChange = [this] { events.push_back("BeforeChange"); };
    e.CustomConstantSelected = [this] { events.push_back("CustomConstantSelected"); };
    e.Error = [this](int32_t& n, std::string& msg, std::string& file, int16_t& line) {
      events.push_back("Error(" + std::to_string(n) + "," + msg + "," + file + "," + std::to_string(line) + ")");
    };
    e.QueryAdd = [this](bool& c) { query("QueryAdd", c); };
    e.QueryDelete = [this](bool& c) { query("QueryDelete", c); };
    e.QueryDeleteAll = [this](bool& c) { query("QueryDeleteAll", c); };
    e.QueryMove = [this](bool& c) { query("QueryMove", c); };
  }
  void query(const std::string& name, bool& cancel) {
    events.push_back(name);
    cancel = cancelQueries;
  }

  void show() { form->Show(); }

  // Adds rows with the captions and destinations given, each an index field.
  void addRows(int n, const std::string& prefix = "F") {
    for (int i = 1; i <= n; ++i) grid->Add("Src" + std::to_string(i), 0, prefix + std::to_string(i), prefix + std::to_string(i));
  }
  std::vector<std::string> destinations() {
    std::vector<std::string> out;
    for (int16_t i = 0; i < grid->get_LinkCount(); ++i) out.push_back(grid->get_Link(i)->get_Destination());
    return out;
  }

  // Constituent controls by name, and row slots.
  template <class T>
  T& part(const std::string& name) {
    return uc->control<T>(name);
  }
  template <class T>
  T& element(const std::string& array, int16_t i) {
    return static_cast<T&>(uc->findArray(array)->Item(i));
  }
  forms::TextBox& data(int16_t slot) { return element<forms::TextBox>("txtIndexData", slot); }
  forms::TextBox& caption(int16_t slot) { return element<forms::TextBox>("txtSequence", slot); }
  forms::CommandButton& dropDown(int16_t slot) { return element<forms::CommandButton>("cmdMenu", slot); }
  forms::VScrollBar& scrollBar() { return part<forms::VScrollBar>("vsbIndex"); }
  forms::CommandButton& button(const std::string& name) { return part<forms::CommandButton>(name); }
  // Slots shown now.
  int visibleSlots() {
    int n = 0;
    for (int16_t i = 0; i < 9; ++i) n += data(i).Visible() ? 1 : 0;
    return n;
  }

  forms::ScriptedUser user;
  rt::Ref<forms::Form> form = rt::make<forms::Form>();
  forms::UserControl* uc = nullptr;
  rt::Ref<_QORLinks> grid;
  rt::Ref<QORLinksEvents> journal;
  std::vector<std::string> events;
  bool cancelQueries = false;
};

}  // namespace qorlinks::testing
