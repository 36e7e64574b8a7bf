// The status window on the forms model, driven by a scripted user.
#include "Common/QORPDFLib/frmPDFStatus.h"

#include <gtest/gtest.h>

#include "Platform/Forms/ScriptedUser.h"

namespace pdfserv {
namespace {

TEST(FrmPDFStatusTest, LoadingSetsTheCaptionsAndTheProgressLineCanBeEmpty) {
  frmPDFStatus& status = frmPDFStatus::instance();
  EXPECT_TRUE(status.loaded());
  EXPECT_EQ(status.Caption(), "Orvane Capture PDF Release");
  EXPECT_EQ(status.cmdCancel.Caption(), "Cancel");
  std::string progress = "2 of 4";
  status.SetCaptions("Combining Temporary Files...", progress);
  EXPECT_EQ(status.Label1.Caption(), "Combining Temporary Files...");
  EXPECT_EQ(status.label3.Caption(), "2 of 4");
  progress.clear();
  status.SetCaptions("Removing Temporary Files...", progress);
  EXPECT_EQ(status.label3.Caption(), "");
  // One window per thread: the next use finds the same one.
  EXPECT_EQ(&frmPDFStatus::instance(), &status);
  forms::Unload(status);
}

TEST(FrmPDFStatusTest, CancelEndsAModalDisplayAndStaysSetUntilTheNextLoad) {
  forms::ScriptedUser user;
  frmPDFStatus& status = frmPDFStatus::instance();
  status.put_CancelVisible(true);
  EXPECT_TRUE(status.get_CancelVisible());
  EXPECT_FALSE(status.get_WaitCancelled().asBool());
  user.clickOn("cmdCancel");
  status.Show(forms::vbModal);
  user.expectDone();
  EXPECT_FALSE(status.isShown());
  EXPECT_TRUE(status.get_WaitCancelled().asBool());
  // Hiding keeps the flag; unloading and loading again clears it.
  EXPECT_TRUE(frmPDFStatus::instance().get_WaitCancelled().asBool());
  forms::Unload(status);
  EXPECT_FALSE(frmPDFStatus::instance().get_WaitCancelled().asBool());
  status.put_CancelVisible(false);
  EXPECT_FALSE(status.get_CancelVisible());
  forms::Unload(status);
}

// The layout's numbers are the client area of a fixed tool window in the
// middle of the screen; the view sizes the frame round them.
TEST(FrmPDFStatusTest, AFixedToolWindowCentredWithTheLayoutsClientArea) {
  frmPDFStatus& status = frmPDFStatus::instance();
  EXPECT_EQ(status.BorderStyle(), 4);
  EXPECT_EQ(status.StartUpPosition(), 2);
  EXPECT_EQ(status.ScaleWidth(), 6360);
  EXPECT_EQ(status.ScaleHeight(), 1995);
  struct Place {
    forms::Control& control;
    int left, top, width, height;
  };
  const Place places[] = {
      {status.Label1, 120, 360, 6015, 555},
      {status.cmdCancel, 2603, 1080, 1155, 405},
      {status.label3, 120, 1560, 6132, 372},
  };
  for (const Place& p : places) {
    EXPECT_EQ(p.control.Left(), p.left) << p.control.Name();
    EXPECT_EQ(p.control.Top(), p.top) << p.control.Name();
    EXPECT_EQ(p.control.Width(), p.width) << p.control.Name();
    EXPECT_EQ(p.control.Height(), p.height) << p.control.Name();
  }
}

// Closing the window with its close box is a Cancel: the display ends, the
// window stays loaded and says it was cancelled.
TEST(FrmPDFStatusTest, TheCloseBoxCancelsAndKeepsTheWindowLoaded) {
  forms::ScriptedUser user;
  forms::Unload(frmPDFStatus::instance());
  frmPDFStatus& status = frmPDFStatus::instance();
  user.closeModal();
  status.Show(forms::vbModal);
  user.expectDone();
  EXPECT_TRUE(status.loaded());
  EXPECT_FALSE(status.isShown());
  EXPECT_TRUE(status.get_WaitCancelled().asBool());
  // Code may still unload it.
  EXPECT_TRUE(forms::Unload(status));
}

TEST(FrmPDFStatusTest, TheWindowIsOnTopWhileItHasTheFocus) {
  frmPDFStatus& status = frmPDFStatus::instance();
  status.put_AlwaysOnTop(true);
  EXPECT_TRUE(status.TopMost());
  status.put_AlwaysOnTop(false);
  EXPECT_FALSE(status.TopMost());
  EXPECT_FALSE(status.get_AlwaysOnTop());
  status.GotFocus();
  EXPECT_TRUE(status.get_AlwaysOnTop());
  EXPECT_TRUE(status.TopMost());
  status.LostFocus();
  EXPECT_FALSE(status.TopMost());
  forms::Unload(status);
}

}  // namespace
}  // namespace pdfserv
