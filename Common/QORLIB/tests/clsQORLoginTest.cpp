// The login dialog, driven by a scripted user, with login objects that accept,
// refuse or fail; traces read back from the debug-output file.
#include "Common/QORLIB/clsQORLogin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {
namespace {

// A client's login object: answers LoginExtended from a list of verdicts, reading the
// entry through the dialog object it is given.
class LoginChecker : public rt::Object {
 public:
  // One verdict is used per call, in order. A call beyond the end of the list makes at() throw, so
  // an unexpected extra check does not pass unnoticed.
  std::vector<rt::Variant> verdicts;  // an Error value makes the call fail
  std::vector<std::string> seen;      // "user/password" per call
  std::vector<int16_t> pointers;      // the screen's pointer during each call

  // The name is folded by memberKey before the comparison, so the literal must stay in lower case.
  // Any other name gets -1.
  int32_t idOfName(const std::string& name) override { return rt::memberKey(name) == "loginextended" ? 1 : -1; }
  rt::Variant invoke(int32_t, rt::InvokeKind, std::vector<rt::Variant>& args) override {
    rt::Object* dialog = args.at(0).asObject().get();
    // The entry is recorded before the verdict is looked up, so seen.size() - 1 is the index of
    // the current call. Calls that go on to fail are recorded too.
    seen.push_back(rt::CStr(rt::getProperty(dialog, "Username")) + "/" + rt::CStr(rt::getProperty(dialog, "Password")));
    pointers.push_back(forms::screen().MousePointer());
    rt::Variant v = verdicts.at(seen.size() - 1);
    if (v.type() == rt::VarType::Error) rt::raise(5, "Checker", "the check failed");
    // A refusal writes its text back through the dialog object, which is how "Refused" reaches
    // lblStatus. A verdict of int32 1 converts to true and counts as acceptance.
    if (!rt::CBool(v)) rt::setProperty(dialog, "Status", rt::Variant("Refused"));
    return v;
  }
};

rt::Ref<rt::Collection> collectionOf(std::initializer_list<const char*> items) {
  auto c = rt::make<rt::Collection>();
  for (const char* i : items) c->Add(rt::Variant(i));
  return c;
}

// Login() does not return until the dialog closes, so a test queues its looks, typing and clicks
// on the scripted user first and then calls Login(), which plays them in order.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    traceFile = std::filesystem::temp_directory_path() / ("qorlogin-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(traceFile);
    ::setenv("QOR_DEBUG_OUTPUT", traceFile.c_str(), 1);
    // The object is created after the output variable is set, so anything it traces from the start
    // lands in this test's file.
    login = rt::CreateObjectAs<_clsQORLogin>(kProgIdQORLogin);
  }
  void TearDown() override {
    // The object goes first, while the variable is still set and the file not yet deleted, so
    // anything traced at release cannot land elsewhere or bring the file back.
    login.reset();
    ::unsetenv("QOR_DEBUG_OUTPUT");
    std::filesystem::remove(traceFile);
  }
  // Returns the whole trace so far. The tests search it for fragments rather than comparing it
  // all, so other trace lines do not disturb them.
  std::string traces() {
    std::ifstream in(traceFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Queues a look at the dialog as it stands.
  void look(std::function<void(forms::Form&)> check) { user.inModal(std::move(check)); }

  std::filesystem::path traceFile;
  forms::ScriptedUser user;
  rt::Ref<_clsQORLogin> login;
};

// With no login object set there is nobody to refuse the entry, so the first OK closes the dialog
// and Login() returns 1.
TEST_F(LoginTest, WithoutALoginObjectOKEndsAtOnce) {
  look([](forms::Form& f) {
    EXPECT_EQ(f.Caption(), "Logon Information");
    EXPECT_EQ(f.control<forms::Label>("lblInstructions").Caption(),
              "Enter a username and password that is valid for this system.");
    EXPECT_FALSE(f.control<forms::CheckBox>("chkSavePassword").Visible());
    EXPECT_TRUE(f.control<forms::TextBox>("txtUsername").hasFocus());  // no user name yet
    EXPECT_EQ(f.control<forms::CommandButton>("cmdOK").Caption(), "OK");
    EXPECT_EQ(f.control<forms::CommandButton>("cmdCancel").Caption(), "Cancel");
    EXPECT_EQ(f.control<forms::Label>("lblUsername").Caption(), "&User name:");
    EXPECT_EQ(f.control<forms::Label>("lblPassword").Caption(), "&Password:");
    EXPECT_EQ(f.control<forms::CheckBox>("chkSavePassword").Caption(), "Save this password in your password list");
  });
  user.typeInto("txtUsername", "joe").typeInto("txtPassword", "s3cret").clickOn("cmdOK");
  EXPECT_EQ(login->Login(), 1);
  EXPECT_EQ(login->get_Username(), "joe");
  EXPECT_EQ(login->get_Password(), "s3cret");
  std::string t = traces();
  // The two lines are searched for as one string, which also proves that nothing is traced between
  // the click and the raising of the event.
  EXPECT_NE(t.find("-> frmQORLogin.cmdOK_Click()\r\nBefore RaiseEvent frmQORLogin.QueryDone\r\n"), std::string::npos);
  // The answer passes through two events: the login object's own QueryDone sets bSuccess, and the
  // form's QueryDone hands it on as bDone, which lets the form close.
  EXPECT_NE(t.find("After RaiseEvent clsQORLogin.QueryDone: bSuccess = True"), std::string::npos);
  EXPECT_NE(t.find("After RaiseEvent frmQORLogin.QueryDone: bDone = True"), std::string::npos);
  EXPECT_EQ(t.find("s3cret"), std::string::npos);  // the password is never traced
}

// Activation puts the focus in the password box only when the user name holds more than blanks.
TEST_F(LoginTest, ActivationFocusesThePasswordOnlyForAUserNameBeyondBlanks) {
  const struct {
    const char* username;
    const char* focused;
  } cases[] = {{"   ", "txtUsername"}, {" joe ", "txtPassword"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.username);
    login->put_Username(c.username);
    // Capturing the case by reference is fine because Login() runs the look within the same pass
    // of the loop.
    look([&](forms::Form& f) { EXPECT_TRUE(f.control<forms::TextBox>(c.focused).hasFocus()); });
    user.clickOn("cmdCancel");
    // Cancel gives 2, where an accepted OK gives 1. The same login object serves both cases, so
    // each sets its user name anew.
    EXPECT_EQ(login->Login(), 2);
    user.expectDone();
  }
}

TEST_F(LoginTest, ARefusedEntryKeepsTheDialogOpenWithThePasswordSelected) {
  auto checker = rt::make<LoginChecker>();
  // One verdict for each click on OK: refuse, fail with error 5, accept. Only the third may end
  // the dialog.
  checker->verdicts = {rt::Variant(false), rt::Variant(rt::ErrorValue{5}), rt::Variant(int32_t{1})};
  rt::setProperty(login.get(), "LoginObject", rt::Variant(checker));
  login->put_Username("joe");
  // With the user name already set, the focus starts in the password box. This look is queued
  // before the typing so that it sees the dialog as it opens.
  look([](forms::Form& f) { EXPECT_TRUE(f.control<forms::TextBox>("txtPassword").hasFocus()); });
  user.typeInto("txtPassword", "wrong").clickOn("cmdOK");
  look([](forms::Form& f) {
    auto& pw = f.control<forms::TextBox>("txtPassword");
    EXPECT_TRUE(f.isShown());
    EXPECT_TRUE(pw.hasFocus());
    EXPECT_EQ(pw.SelStart(), 0);
    // The selection covers all five characters of "wrong", so that the next typing replaces the
    // refused password.
    EXPECT_EQ(pw.SelLength(), 5);
    EXPECT_EQ(f.control<forms::Label>("lblStatus").Caption(), "Refused");
    EXPECT_TRUE(f.control<forms::Label>("lblStatus").Visible());
  });
  user.clickOn("cmdOK");                  // the check fails with an error: still open
  user.typeInto("txtPassword", "right");  // replaces the selected text
  user.clickOn("cmdOK");
  EXPECT_EQ(login->Login(), 1);
  // The second click sends the same password again, as nothing was typed in between. Had the
  // selection been lost, the third entry would not read plain "right".
  EXPECT_EQ(checker->seen, (std::vector<std::string>{"joe/wrong", "joe/wrong", "joe/right"}));
  // The pointer is 11 during each check, including the one that raises, and must be back at 0 once
  // the login has ended.
  EXPECT_EQ(checker->pointers, (std::vector<int16_t>{11, 11, 11}));
  EXPECT_EQ(forms::screen().MousePointer(), 0);
  std::string t = traces();
  EXPECT_NE(t.find("After RaiseEvent frmQORLogin.QueryDone: bDone = False"), std::string::npos);
  // The checker's error does not leave Login(). It is traced with its number and text, and the
  // dialog treats it as a refusal.
  EXPECT_NE(t.find("Error 5 (the check failed) occurred in clsQORLogin.m_frmLogin_QueryDone"), std::string::npos);
  // The accepted password must not show up in the trace either, so this literal has to be a word
  // that no trace line contains for another reason.
  EXPECT_EQ(t.find("right"), std::string::npos);
  user.expectDone();
}

TEST_F(LoginTest, CancelAndTheCloseBoxReturn2AndPutTheEntriesBack) {
  login->put_Username("anna");
  login->put_Password("old");
  // The check box is hidden by default and has to be shown before the user can click it.
  login->put_PassSaveVisible(true);
  login->put_PassSave(true);
  // The style must come before the value: under QOR_EXTRA_STYLE_NONE, setting Extra raises an
  // error.
  login->put_ExtraStyle(QOR_EXTRA_STYLE_TEXT);
  login->put_Extra("east");
  user.typeInto("txtUsername", "bob").typeInto("txtPassword", "new").typeInto("txtExtra", "west");
  // The click clears the box that PassSave had set, so the later check for true proves that Cancel
  // put it back.
  user.clickOn("chkSavePassword").clickOn("cmdCancel");
  EXPECT_EQ(login->Login(), 2);
  EXPECT_EQ(login->get_Username(), "anna");
  EXPECT_EQ(login->get_Password(), "old");
  EXPECT_TRUE(login->get_PassSave());
  EXPECT_EQ(login->get_Extra(), "east");

  user.clickOn("cmdOK");
  // OK without typing accepts the restored entries, and it leaves a result of 1 behind for the
  // next step to overcome.
  EXPECT_EQ(login->Login(), 1);
  user.typeInto("txtUsername", "x").closeModal();
  // The result has to be set afresh for each Login(); a 1 kept from the earlier OK would report a
  // closed dialog as accepted.
  EXPECT_EQ(login->Login(), 2);  // the close box after an earlier OK
  EXPECT_EQ(login->get_Username(), "anna");
  // Escape ends the dialog with the same result as the Cancel button.
  user.pressKeyInModal(forms::key::Escape);
  EXPECT_EQ(login->Login(), 2);
}

// The close box unloads the form; what the client sets afterwards must still
// be there when the next Login shows it.
TEST_F(LoginTest, PropertiesSetAfterTheCloseBoxStandAtTheNextLogin) {
  // No step but the close box is queued, so the form is gone before the properties below are set.
  user.closeModal();
  EXPECT_EQ(login->Login(), 2);
  login->put_Title("Archive Login");
  login->put_PassSaveVisible(true);
  login->put_Instructions("Use your archive account.");
  std::string caption, instructions;
  bool saveVisible = false;
  look([&](forms::Form& f) {
    caption = f.Caption();
    // This value and the next are read through the login object while the dialog is open, the
    // caption from the form itself. They are kept in locals and compared after Login() returns.
    saveVisible = login->get_PassSaveVisible();
    instructions = login->get_Instructions();
  });
  user.clickOn("cmdOK");
  EXPECT_EQ(login->Login(), 1);
  EXPECT_EQ(caption, "Archive Login");
  EXPECT_TRUE(saveVisible);
  EXPECT_EQ(instructions, "Use your archive account.");
  user.expectDone();
}

TEST_F(LoginTest, ACancelledListWhoseSavedTextLeftTheListStillReturns2) {
  login->put_ExtraStyle(QOR_EXTRA_STYLE_LIST);
  rt::setProperty(login.get(), "ExtraList", rt::Variant(collectionOf({"Alpha", "Beta"})));
  // The text matches "Beta" without regard to case, and the getter returns the list's spelling,
  // not the one that was set.
  login->put_Extra("beta");  // equal without regard to case
  EXPECT_EQ(login->get_Extra(), "Beta");
  login->put_Username("anna");
  // The list is swapped while the dialog is open, so the saved "Beta" can no longer be selected
  // when Cancel puts the entries back. The temporary collection lives until the putref call has
  // returned.
  user.inModal([this](forms::Form&) { login->putref_ExtraList(collectionOf({"Gamma"}).get()); });
  user.typeInto("txtUsername", "bob").clickOn("cmdCancel");
  EXPECT_EQ(login->Login(), 2);
  // The text that cannot be restored must not stop the rest: the user name still goes back from
  // "bob" to "anna".
  EXPECT_EQ(login->get_Username(), "anna");
  // "Gamma" was selected as the first item when the new list was set, and it stays because there
  // is nothing to put back in its place.
  EXPECT_EQ(login->get_Extra(), "Gamma");
}

TEST_F(LoginTest, EachExtraStyleShowsOnlyItsOwnControl) {
  struct Case {
    QOR_EXTRA_STYLE style;
    // The flags say which control should be visible, in the order txtExtra, cboExtra,
    // cboExtraList, lblExtra. The label goes with every style except NONE.
    bool text, combo, list, label;
  } cases[] = {{QOR_EXTRA_STYLE_NONE, false, false, false, false},
               {QOR_EXTRA_STYLE_TEXT, true, false, false, true},
               {QOR_EXTRA_STYLE_COMBO, false, true, false, true},
               {QOR_EXTRA_STYLE_LIST, false, false, true, true}};
  for (const Case& c : cases) {
    // The style is set by name, as a late-bound client would do it, with the enum value passed as
    // a plain 32-bit number.
    rt::setProperty(login.get(), "ExtraStyle", rt::Variant(int32_t{c.style}));
    look([c](forms::Form& f) {
      EXPECT_EQ(f.control<forms::TextBox>("txtExtra").Visible(), c.text) << c.style;
      EXPECT_EQ(f.control<forms::ComboBox>("cboExtra").Visible(), c.combo) << c.style;
      EXPECT_EQ(f.control<forms::ComboBox>("cboExtraList").Visible(), c.list) << c.style;
      EXPECT_EQ(f.control<forms::Label>("lblExtra").Visible(), c.label) << c.style;
      // The drop-down list is a tab stop only while its style is active, so the Tab key does not
      // lead to a hidden control.
      EXPECT_EQ(f.control<forms::ComboBox>("cboExtraList").TabStop(), c.list) << c.style;
    });
    user.clickOn("cmdCancel");
    login->Login();
  }
}

TEST_F(LoginTest, ExtraAndExtraListRefuseWhatTheStyleCannotHold) {
  // Runs the call and checks number, source and text of the error. FAIL() returns from this lambda
  // only, so the remaining cases still run if a call does not throw.
  auto expectError = [](uint32_t number, const char* source, const char* text, const std::function<void()>& call) {
    try {
      call();
      FAIL() << source;
    } catch (const rt::Error& e) {
      // The numbers have the top bit set while the error holds a signed value: 0x8004000C compares
      // as -2147221492.
      EXPECT_EQ(e.number(), static_cast<int32_t>(number));
      EXPECT_EQ(e.source(), source);
      EXPECT_EQ(e.description(), text);
    }
  };
  // A new login object has the style NONE, so this must run before any style is set.
  expectError(0x8004000Cu, "clsQORLogin.Extra Let()",
              "QOR INTERNAL ERROR: You attempted to set the Extra property of clsQORLogin when the ExtraStyle property "
              "is QOR_EXTRA_STYLE_NONE. With this setting there is no control to receive the value you attempted to "
              "set. Ensure that ExtraStyle is set to one of the other properties before setting extra.",
              [&] { login->put_Extra("x"); });
  login->put_ExtraStyle(QOR_EXTRA_STYLE_TEXT);
  // The TEXT style accepts a value for Extra but has no list to fill, so the list is still
  // refused.
  expectError(0x8004000Du, "clsQORLogin.ExtraList Let",
              "QOR INTERNAL ERROR: You attempted to set the ExtraList property without first setting the the "
              "ExtraStyle property to either LIST or COMBO.",
              [&] { login->putref_ExtraList(collectionOf({"a"}).get()); });
  login->put_ExtraStyle(QOR_EXTRA_STYLE_LIST);
  login->putref_ExtraList(collectionOf({}).get());
  // An empty list is allowed. Nothing can be selected, and Extra reads as an empty string.
  EXPECT_EQ(login->get_Extra(), "");
  login->putref_ExtraList(collectionOf({"a", "b"}).get());
  EXPECT_EQ(login->get_Extra(), "a");  // the first item is selected
  expectError(0x8004000Bu, "clsQORLogin.Extra Let()",
              "QOR INTERNAL ERROR: You attempted to set the Extra property of clsQORLogin to a value that is not "
              "present in ExtraList while the ExtraStyle property is QOR_EXTRA_STYLE_LIST. The active item in a drop "
              "down list can only be set to an item currently in the list.",
              [&] { login->put_Extra("c"); });
  // The refused value leaves the selection as it was.
  EXPECT_EQ(login->get_Extra(), "a");
  login->put_ExtraStyle(QOR_EXTRA_STYLE_COMBO);
  login->putref_ExtraList(collectionOf({"x"}).get());
  // In contrast to LIST, the COMBO style takes text that is not among its items.
  login->put_Extra("free text");
  EXPECT_EQ(login->get_Extra(), "free text");
}

TEST_F(LoginTest, StatusShowsTheLineOnlyWithText) {
  // The three texts are set before the dialog is first shown and must be there when it opens.
  login->put_Status("Checking");
  login->put_Title("Hub login");
  login->put_Instructions("Type it");
  look([](forms::Form& f) {
    EXPECT_TRUE(f.control<forms::Label>("lblStatus").Visible());
    EXPECT_EQ(f.Caption(), "Hub login");
    EXPECT_EQ(f.control<forms::Label>("lblInstructions").Caption(), "Type it");
  });
  user.clickOn("cmdCancel");
  login->Login();
  login->put_Status("");
  EXPECT_EQ(rt::CStr(rt::getProperty(login.get(), "Status")), "");
  // An empty status hides the line again, so a text from the previous showing does not linger.
  look([](forms::Form& f) { EXPECT_FALSE(f.control<forms::Label>("lblStatus").Visible()); });
  user.clickOn("cmdCancel");
  login->Login();
  EXPECT_NE(login->get_LoginFailureMessage().find("could not log you on"), std::string::npos);
}

}  // namespace
}  // namespace qorlib
