// Option buttons: one on per container.
#include "Platform/Forms/OptionButton.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/Frame.h"
#include "Platform/Forms/ScriptedUser.h"

namespace forms {
namespace {

// Checks that option buttons exclude each other per container: optA and optB sit on the form and
// optC in a frame, so turning optB on clears optA but leaves optC on.
TEST(OptionButtonTest, TurningOneOnTurnsOffTheOthersOfItsContainerOnly) {
  ScriptedUser user;
  auto form = rt::make<Form>();
  OptionButton& a = form->add<OptionButton>("optA");
  OptionButton& b = form->add<OptionButton>("optB");
  Frame& fra = form->add<Frame>("fra");
  OptionButton& c = form->add<OptionButton>("optC", &fra);
  int clicks = 0;
  b.Click = [&] { ++clicks; };
  form->Show();
  a.setValue(true);
  c.setValue(true);
  user.click(b);
  b.setValue(true);  // already on: no Click
  EXPECT_FALSE(a.Value());
  EXPECT_TRUE(b.Value());
  EXPECT_TRUE(c.Value());
  // The one Click comes from the user's click, which turned b on.
  EXPECT_EQ(clicks, 1);
  Unload(*form);
}

}  // namespace
}  // namespace forms
