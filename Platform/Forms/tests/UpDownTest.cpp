// Up-down controls: steps, limits, wrapping and the buddy.
#include "Platform/Forms/UpDown.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

TEST(UpDownTest, StepsStayInRangeOrWrapAndWriteTheBuddy) {
  auto form = rt::make<Form>();
  TextBox& buddy = form->add<TextBox>("txtThreshold");
  UpDown& spin = form->add<UpDown>("spnThreshold");
  spin.setMax(100);
  spin.setBuddyControl(&buddy);
  spin.setValue(95);
  int changes = 0;
  spin.Change = [&] { ++changes; };
  for (int i = 0; i < 7; ++i) spin.userStep(1);
  EXPECT_EQ(spin.Value(), 100);
  EXPECT_EQ(buddy.Text(), "100");
  EXPECT_EQ(changes, 5);
  spin.setWrap(true);
  spin.userStep(1);
  EXPECT_EQ(spin.Value(), 0);
  EXPECT_THROW(spin.setValue(101), rt::Error);
}

}  // namespace
}  // namespace forms
