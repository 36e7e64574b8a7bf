// User controls: life through the host, property bag, focus entry and exit, extender.
#include "Platform/Forms/UserControl.h"

#include <gtest/gtest.h>

#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace forms {
namespace {

// A small user control with two constituents and one persistent property.
class Panel : public UserControl {
 public:
  // The references bind to the constituents that add returns, in tab order: txtA, then cmdB.
  // Initialize can reach the log only because it is raised after this body has set its handler.
  Panel() : txtA(add<TextBox>("txtA")), cmdB(add<CommandButton>("cmdB")) {
    Initialize = [this] { log.push_back("Initialize"); };
    InitProperties = [this] {
      log.push_back("InitProperties");
      caption = "new";
    };
    ReadProperties = [this](PropertyBag& bag) {
      log.push_back("ReadProperties");
      // The fallback here has to equal the default given to WriteProperty below: a caption equal
      // to it is left out of the bag, and this call then supplies it again.
      caption = rt::CStr(bag.ReadProperty("Caption", rt::Variant("default")));
    };
    WriteProperties = [this](PropertyBag& bag) {
      log.push_back("WriteProperties");
      bag.WriteProperty("Caption", rt::Variant(caption), rt::Variant("default"));
    };
    Resize = [this] { log.push_back("Resize"); };
    Show = [this] { log.push_back("Show"); };
    EnterFocus = [this] { log.push_back("EnterFocus"); };
    ExitFocus = [this] { log.push_back("ExitFocus"); };
    Terminate = [this] { log.push_back("Terminate"); };
  }
  TextBox& txtA;
  CommandButton& cmdB;
  std::string caption;
  std::vector<std::string> log;
};

class UserControlTest : public ::testing::Test {
 protected:
  // Runs while the fixture's members still exist, and also for a form that a test showed again
  // after unloading it.
  void TearDown() override { Unload(*form); }
  ScriptedUser user;
  rt::Ref<Form> form = rt::make<Form>();
  // Added before the test body sites its panel, so this box is the form's first tab stop.
  TextBox& before = form->add<TextBox>("txtBefore");
};

TEST_F(UserControlTest, ANewControlInitialisesItsPropertiesAndALoadedOneReadsThem) {
  Panel& fresh = siteUserControl<Panel>(*form, "pnlNew");
  auto bag = rt::make<PropertyBag>();
  // Written as "caption" but read as "Caption": the bag finds a name whatever its case.
  bag->WriteProperty("caption", rt::Variant("saved"));
  Panel& loaded = siteUserControl<Panel>(*form, "pnlLoaded", bag.get());
  EXPECT_EQ(fresh.log, (std::vector<std::string>{"Initialize", "InitProperties", "Resize"}));
  EXPECT_EQ(loaded.caption, "saved");

  form->Show();
  EXPECT_EQ(fresh.log.back(), "Show");
  // Both captions change before the unload writes them: "changed" differs from the default and is
  // stored, while "default" equals it and is left out.
  loaded.caption = "changed";
  fresh.caption = "default";
  Unload(*form);
  // Terminate comes after WriteProperties, and the control object outlives the unload, so its log
  // and saved bag can still be read.
  EXPECT_EQ(loaded.log.back(), "Terminate");
  EXPECT_EQ(loaded.savedProperties()->ReadProperty("Caption").asString(), "changed");
  EXPECT_FALSE(fresh.savedProperties()->contains("Caption"));  // a default value is not stored
  form->Show();  // a new load starts the controls again from what they wrote
  EXPECT_EQ(loaded.caption, "changed");
}

TEST_F(UserControlTest, TheFocusEnteringAndLeavingItsConstituents) {
  Panel& panel = siteUserControl<Panel>(*form, "pnl");
  TextBox& after = form->add<TextBox>("txtAfter");
  form->Show();
  // Drops the events of siting and showing, so that the log holds focus events alone.
  panel.log.clear();
  std::vector<Control*> stops = form->tabStops();
  EXPECT_EQ(stops, (std::vector<Control*>{&before, &panel.txtA, &panel.cmdB, &after}));
  // From txtBefore the keys go to txtA (EnterFocus), cmdB (no event, as the focus stays inside),
  // txtAfter (ExitFocus) and, with Shift, back to cmdB (EnterFocus).
  user.pressKey(*form, key::Tab);
  user.pressKey(*form, key::Tab);
  user.pressKey(*form, key::Tab);
  user.pressKey(*form, key::Tab, shift::Shift);
  EXPECT_EQ(panel.log, (std::vector<std::string>{"EnterFocus", "ExitFocus", "EnterFocus"}));
  EXPECT_TRUE(panel.cmdB.hasFocus());
  // The focus is still in cmdB, so it is first taken outside to make the next call a real entry.
  before.SetFocus();
  panel.SetFocus();  // the focus goes on to its first constituent
  EXPECT_TRUE(panel.txtA.hasFocus());
}

TEST_F(UserControlTest, TheExtenderIsTheControlAsTheHostSeesIt) {
  Panel& panel = siteUserControl<Panel>(*form, "pnl");
  // The arguments are left, top, width and height, hence the Top of 200 below.
  panel.Move(100, 200, 3000, 1000);
  panel.setTag("host tag");
  rt::Ref<rt::Object> ext = panel.Extender();
  EXPECT_EQ(rt::CStr(rt::getProperty(ext.get(), "Name")), "pnl");
  EXPECT_EQ(rt::CLng(rt::getProperty(ext.get(), "Top")), 200);
  EXPECT_EQ(rt::CStr(rt::getProperty(ext.get(), "Tag")), "host tag");
  // A write through the extender changes the control itself, not a copy of its state.
  rt::setProperty(ext.get(), "Visible", rt::Variant(false));
  EXPECT_FALSE(panel.Visible());
  EXPECT_TRUE(panel.Ambient().UserMode);
}

TEST_F(UserControlTest, AControlMadeElsewhereIsSitedAndCanLendItsDefaultAndCancelButtons) {
  rt::Ref<Panel> made = rt::make<Panel>();
  // This overload takes any object and returns the same instance as a UserControl; one of another
  // class, such as the property bag below, raises an error.
  UserControl& panel = siteUserControl(*form, rt::Ref<rt::Object>(made), "pnlMade");
  EXPECT_EQ(&panel, made.get());
  EXPECT_EQ(made->log, (std::vector<std::string>{"Initialize", "InitProperties", "Resize"}));
  EXPECT_EQ(form->findControl("pnlMade"), made.get());
  EXPECT_THROW(siteUserControl(*form, rt::Ref<rt::Object>(rt::make<PropertyBag>()), "bag"), rt::Error);

  int clicks = 0;
  made->cmdB.setDefault(true);
  made->cmdB.Click = [&] { ++clicks; };
  form->Show();
  // With the focus in a text box, Return can reach cmdB only as a default button, never as the
  // focused one.
  before.SetFocus();
  user.pressKey(*form, key::Return);
  EXPECT_EQ(clicks, 0);  // not while the host has not made it its default control
  rt::setProperty(panel.Extender().get(), "Default", rt::Variant(true));
  EXPECT_TRUE(rt::CBool(rt::getProperty(panel.Extender().get(), "Default")));
  user.pressKey(*form, key::Return);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace forms
