// Scroll bars: the range check and the changes that moving the range makes.
#include "Platform/Forms/VScrollBar.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

class VScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.setMax(10);
    // Hooked after the range is set, so that the list holds only changes the test itself makes.
    bar.Change = [this] { changes.push_back(bar.Value()); };
  }
  rt::Ref<Form> form = rt::make<Form>();
  VScrollBar& bar = form->add<VScrollBar>("vsb");
  std::vector<int32_t> changes;
};

TEST_F(VScrollBarTest, AValueOutsideTheRangeRaises380AndChangesNothing) {
  // One step beyond each end of the range 0 to 10.
  for (int32_t v : {-1, 11}) {
    try {
      rt::setProperty(&bar, "Value", rt::Variant(v));
      FAIL() << v;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), rt::err::InvalidPropertyValue);
    }
  }
  EXPECT_EQ(bar.Value(), 0);
  EXPECT_TRUE(changes.empty());
}

TEST_F(VScrollBarTest, LoweringTheMaximumBelowTheValueIsAChange) {
  bar.setValue(8);
  // Setting the same value again raises no Change, so 8 is recorded once.
  bar.setValue(8);
  // The value follows the maximum down, from 8 to 5 and then to 0, with one Change each.
  bar.setMax(5);
  bar.setMax(0);
  EXPECT_EQ(changes, (std::vector<int32_t>{8, 5, 0}));
}

TEST_F(VScrollBarTest, ArrowsPagesAndTheThumb) {
  ScriptedUser user;
  form->Show();
  bar.setLargeChange(4);
  int scrolls = 0;
  bar.Scroll = [&] { ++scrolls; };
  // From 0: a page of 4 gives 4, an arrow 5, a page 9, the next page would be 13 and stops at 10,
  // and the drag sets 3. Only the drag raises Scroll.
  user.pressKey(bar, key::PageDown);
  user.pressKey(bar, key::Down);
  bar.userPage(1);
  bar.userPage(1);  // stops at the maximum
  bar.userDrag(3);
  EXPECT_EQ(changes, (std::vector<int32_t>{4, 5, 9, 10, 3}));
  EXPECT_EQ(scrolls, 1);
  Unload(*form);
}

}  // namespace
}  // namespace forms
