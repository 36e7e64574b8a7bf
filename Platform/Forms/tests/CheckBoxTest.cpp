// Check boxes with three states.
#include "Platform/Forms/CheckBox.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

TEST(CheckBoxTest, ValueChangesRaiseClickAndAClickToggles) {
  ScriptedUser user;
  auto form = rt::make<Form>();
  CheckBox& chk = form->add<CheckBox>("chk");
  std::vector<int16_t> seen;
  chk.Click = [&] { seen.push_back(chk.Value()); };
  form->Show();
  chk.setValue(checkValue::Grayed);
  chk.setValue(checkValue::Grayed);
  user.click(chk);  // grayed clears
  user.click(chk);
  EXPECT_EQ(seen, (std::vector<int16_t>{2, 0, 1}));
  EXPECT_TRUE(chk.hasFocus());
  EXPECT_THROW(chk.setValue(3), rt::Error);
  chk.setEnabled(false);
  EXPECT_THROW(user.click(chk), ScriptError);
  Unload(*form);
}

}  // namespace
}  // namespace forms
