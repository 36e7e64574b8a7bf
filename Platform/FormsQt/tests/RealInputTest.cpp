// A person's mouse and keyboard through a real X server (Xvfb and XTEST): the events
// reach the model in the order a real device gives them.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "Platform/FormsQt/tests/RealInput.h"
#include "Platform/FormsQt/tests/SampleForm.h"

namespace formsqt::test {
namespace {

using namespace forms;

class RealInputTest : public testing::Test {
 protected:
  void SetUp() override {
    QOR_REQUIRE_REAL_INPUT();
    form->Show();
    ASSERT_TRUE(RealInput::waitShown(*formsqt::windowOf(*form)));
  }
  void TearDown() override { Unload(*form); }
  formsqt::View view;
  rt::Ref<SampleForm> form = rt::make<SampleForm>();
};

TEST_F(RealInputTest, AClickAndAQuickClickOnAButtonEachFireOneClickAndTypingReachesTheFocusedBox) {
  int clicks = 0;
  form->cmdCancel.Click = [&] { ++clicks; };
  auto* cancel = widget<QPushButton>(form->cmdCancel);
  ASSERT_NE(cancel, nullptr);
  RealInput::click(*cancel);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->ActiveControl(), &form->cmdCancel);
  RealInput::quickClick(*cancel);
  EXPECT_EQ(clicks, 2);

  auto* name = widget<QLineEdit>(form->txtName);
  ASSERT_NE(name, nullptr);
  RealInput::click(*name);
  EXPECT_EQ(form->ActiveControl(), &form->txtName);
  RealInput::type("Ab 1!");
  EXPECT_EQ(form->txtName.Text(), "Ab 1!");
  RealInput::key(XK_BackSpace);
  EXPECT_EQ(form->txtName.Text(), "Ab 1");
  EXPECT_EQ(name->text(), "Ab 1");
}

}  // namespace
}  // namespace formsqt::test
