// The scripted user: steps in order across nested modal windows and dialogs.
#include "Platform/Forms/ScriptedUser.h"

#include <gtest/gtest.h>

#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"

namespace forms {
namespace {

// Runs a script through a modal form that opens another, which in turn asks a message box. Each
// handler blocks inside the one before it, so the script unwinds in reverse: the answer hides the
// inner form, and only then can cmdClose end the outer one.
TEST(ScriptedUserTest, StepsRunInOrderAcrossNestedModalWindowsAndDialogs) {
  ScriptedUser user;
  auto outer = rt::make<Form>();
  outer->setCaption("Outer");
  auto inner = rt::make<Form>();
  inner->setCaption("Inner");
  CommandButton& open = outer->add<CommandButton>("cmdOpen");
  CommandButton& close = outer->add<CommandButton>("cmdClose");
  CommandButton& ask = inner->add<CommandButton>("cmdAsk");
  int32_t answer = 0;
  open.Click = [&] { inner->Show(vbModal); };
  close.Click = [&] { outer->Hide(); };
  ask.Click = [&] {
    answer = sys::dialogs().messageBox("Sure?", sys::mb::YesNo, "Inner");
    inner->Hide();
  };

  // Queued before Show, because a modal Show returns only once the form is hidden.
  user.clickOn("cmdOpen").clickOn("cmdAsk").answerMessageBox(sys::mb::Yes).clickOn("cmdClose");
  outer->Show(vbModal);
  EXPECT_EQ(answer, sys::mb::Yes);
  user.expectDone();
  std::vector<std::string> seen;
  for (const auto& r : user.requests()) seen.push_back(r.text);
  EXPECT_EQ(seen, (std::vector<std::string>{"Outer", "Inner", "Sure?"}));

  user.answerInputBox("left over");
  // An unused answer fails expectDone, and being for an input box it cannot serve the message box
  // either.
  EXPECT_THROW(user.expectDone(), ScriptError);
  EXPECT_THROW(sys::dialogs().messageBox("unexpected", 0, ""), ScriptError);
  Unload(*outer);
  Unload(*inner);
}

}  // namespace
}  // namespace forms
