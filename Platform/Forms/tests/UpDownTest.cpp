// Up-down controls: steps, limits, wrapping and the buddy.
#include "Platform/Forms/UpDown.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

// A threshold box with its up-down: 0 to 100, at 95.
struct Threshold {
  rt::Ref<Form> form = rt::make<Form>();
  TextBox& buddy = form->add<TextBox>("txtThreshold");
  UpDown& spin = form->add<UpDown>("spnThreshold");
  Threshold() {
    spin.setMax(100);
    spin.setBuddyControl(&buddy);
    spin.setValue(95);
  }
};

TEST(UpDownTest, StepsStayInRangeOrWrapAndWriteTheBuddy) {
  Threshold t;
  TextBox& buddy = t.buddy;
  UpDown& spin = t.spin;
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

// The arrows step from what the person typed into the buddy, when it is a whole number
// (kept within the range); other text leaves the up-down's own position.
TEST(UpDownTest, TheArrowsStepFromTheNumberTypedInTheBuddy) {
  struct Case {
    const char* typed;
    int32_t direction;
    int32_t value;
    const char* shown;
  };
  const Case cases[] = {
      {"10", 1, 11, "11"},    {"10", -1, 9, "9"},     {" 42 ", 1, 43, "43"}, {"+7", 1, 8, "8"},
      {"150", 1, 100, "100"}, {"-5", -1, 0, "0"},     {"100", 1, 100, "100"}, {"abc", 1, 96, "96"},
      {"", 1, 96, "96"},      {"10.5", 1, 96, "96"}, {"1 0", -1, 94, "94"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    Threshold t;
    t.buddy.setText(c.typed);
    t.spin.userStep(c.direction);
    EXPECT_EQ(t.spin.Value(), c.value);
    EXPECT_EQ(t.buddy.Text(), c.shown);
  }
  // An up-down that does not write its buddy does not read it either.
  Threshold t;
  t.spin.setSyncBuddy(false);
  t.buddy.setText("10");
  t.spin.userStep(1);
  EXPECT_EQ(t.spin.Value(), 96);
  EXPECT_EQ(t.buddy.Text(), "10");
}

}  // namespace
}  // namespace forms
