// Control arrays: elements by index, run-time Load and Unload, shared handlers.
#include "Platform/Forms/ControlArray.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/tests/ErrorOf.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

TEST(ControlArrayTest, LoadCopiesTheFirstElementHiddenAndSharesTheHandlers) {
  ScriptedUser user;
  auto form = rt::make<Form>();
  ControlArray<TextBox>& rows = form->addArray<TextBox>("txtRow");
  rows[0].setText("template");
  rows[0].Move(0, 0, 2000, 300);
  rows[0].setLocked(true);
  std::vector<int16_t> focused;
  rows.wire([&](TextBox& t) { t.GotFocus = [&focused, &t] { focused.push_back(t.Index()); }; });

  TextBox& second = rows.Load(1);
  EXPECT_EQ(second.Index(), 1);
  EXPECT_EQ(second.Text(), "template");
  EXPECT_EQ(second.Width(), 2000);
  EXPECT_TRUE(second.Locked());
  EXPECT_FALSE(second.Visible());
  EXPECT_EQ(second.TabIndex(), 1);
  second.setVisible(true);
  form->Show();
  second.SetFocus();
  EXPECT_EQ(focused, (std::vector<int16_t>{0, 1}));

  EXPECT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows.UBound(), 1);
  EXPECT_EQ(rt::CStr(rt::getProperty(form.get(), "txtRow", {rt::Variant(int16_t{1})})), "template");
  EXPECT_EQ(errorOf([&] { rows.Load(1); }), err::AlreadyLoaded);
  EXPECT_EQ(errorOf([&] { rows.Unload(0); }), err::CannotUnloadDesigned);
  rows.Unload(1);
  EXPECT_EQ(errorOf([&] { rows[1]; }), err::ElementNotFound);
  EXPECT_EQ(form->controls().size(), 1u);
  EXPECT_TRUE(rows[0].hasFocus());  // the focus went on when its control was unloaded
  Unload(*form);
}

}  // namespace
}  // namespace forms
