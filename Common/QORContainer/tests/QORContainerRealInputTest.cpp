// The frame on a host's setup form in real windows, under a person's real mouse (an
// X server of the test's own, input through XTEST): a normal quick click, press and
// release together, on the frame's OK while the focus is outside the frame saves.
#include <gtest/gtest.h>

#include <QPushButton>

#include "Common/QORContainer/tests/FrameHost.h"
#include "Platform/FormsQt/View.h"
#include "Platform/FormsQt/tests/RealInput.h"

namespace qorcntnr::testing {
namespace {

using formsqt::test::RealInput;

class FrameRealInputTest : public FrameHost {
 protected:
  void SetUp() override {
    QOR_REQUIRE_REAL_INPUT();
    sys::setDialogs(&dialogs);  // the host's questions stay scripted under the view
    hostBox.Move(120, 120, 1500, 315);
    start();
    hostBox.SetFocus();
    ASSERT_TRUE(RealInput::waitShown(*formsqt::windowOf(*form)));
  }
  formsqt::View view;
  forms::TextBox& hostBox = form->add<forms::TextBox>("txtHostName");
};

TEST_F(FrameRealInputTest, AQuickClickOnOKFromOutsideTheFrameSaves) {
  edit();
  auto* ok = dynamic_cast<QPushButton*>(formsqt::widgetOf(button("cmdOK")));
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ok->isVisible());
  RealInput::quickClick(*ok);
  RealInput::waitUntil([&] { return !form->isShown(); }, 2000);
  EXPECT_TRUE(committed());
  EXPECT_EQ(log, (Log{"SettingsVerify", "SettingsSave", "Unload userCanceled=False"}));
}

TEST_F(FrameRealInputTest, AQuickClickOnApplyFromOutsideTheFrameSavesAndTheFormStays) {
  edit();
  auto* apply = dynamic_cast<QPushButton*>(formsqt::widgetOf(button("cmdApply")));
  ASSERT_NE(apply, nullptr);
  RealInput::quickClick(*apply);
  EXPECT_TRUE(committed());
  EXPECT_EQ(log, (Log{"SettingsVerify", "SettingsSave"}));
  EXPECT_TRUE(form->isShown());
  EXPECT_FALSE(frame->get_Dirty());
}

}  // namespace
}  // namespace qorcntnr::testing
