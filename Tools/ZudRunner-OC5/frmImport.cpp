/*
 * Asks for the number of documents and images, the image folder and the auto-move choice in a
 * modal dialog. ShowForm copies the public fields into the controls, shows the dialog and copies
 * the values back only after OK. The OK handler validates first and keeps the dialog open on bad
 * input, so ShowForm converts counts that have already passed. Closing by the title bar hides the
 * form instead of unloading it.
 */
#include "Tools/ZudRunner-OC5/frmImport.h"

#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"

namespace zud {
namespace {

// The folder browser is created by this name at run time and used late-bound, so a missing class
// shows up only when the browse button is clicked.
constexpr const char* kProgIdBrowse = "QorLib4.clsQORBrowse";

// A count as the dialog returns it: the text's number rounded half to even; a value
// beyond the 16-bit range raises the runtime's overflow (6).
int16_t countOf(const std::string& text) { return rt::CInt(rt::Variant(rt::Val(text))); }

}  // namespace

frmImport& frmImport::instance() {
  thread_local rt::Ref<frmImport> dialog = rt::make<frmImport>();
  return *dialog;
}

frmImport::frmImport()
    : cmdOk(add<forms::CommandButton>("cmdOk")),
      cmdCancel(add<forms::CommandButton>("cmdCancel")),
      lblNumImages(add<forms::Label>("lblNumImages")),
      txtImageCount(add<forms::TextBox>("txtImageCount")),
      lblNumDocs(add<forms::Label>("lblNumDocs")),
      txtDocCount(add<forms::TextBox>("txtDocCount")),
      lblImageDir(add<forms::Label>("lblImageDir")),
      txtImagesPath(add<forms::TextBox>("txtImagesPath")),
      chkAutoMove(add<forms::CheckBox>("chkAutoMove")),
      cmdImport(add<forms::CommandButton>("cmdImport")) {
  // Gives the first showing a folder; later ones start from the folder last accepted.
  ImagePath = defaultSamplesFolder();
  setCaption("Import Settings");
  setBorderStyle(forms::borderStyle::FixedDialog);
  setClientSize(7200, 2700);
  // Left column: the two counts; right column: the folder with its browse button.
  lblNumImages.Move(120, 150, 1800, 255);
  txtImageCount.Move(120, 420, 1500, 315);
  lblNumDocs.Move(120, 900, 1800, 255);
  txtDocCount.Move(120, 1170, 1500, 315);
  lblImageDir.Move(2040, 150, 5000, 480);
  lblImageDir.setWordWrap(true);
  txtImagesPath.Move(2040, 690, 4560, 315);
  cmdImport.Move(6660, 690, 360, 315);
  chkAutoMove.Move(120, 1620, 6900, 420);
  cmdOk.Move(2280, 2190, 1215, 375);
  cmdCancel.Move(3660, 2190, 1215, 375);
  cmdOk.setDefault(true);
  cmdCancel.setCancel(true);
  cmdOk.setCaption("OK");
  cmdImport.setCaption("...");

  Load = [this] {
    try {
      loadCaptions();
    } catch (const rt::Error& e) {
      showErrorBox(errorLine(e));
    }
  };
  Activate = [this] {
    try {
      txtImageCount.SetFocus();
    } catch (const rt::Error&) {
      showErrorBox("Form_Activate");
    }
  };
  cmdOk.Click = [this] {
    try {
      okClicked();
    } catch (const rt::Error& e) {
      showErrorBox(errorLine(e));
    }
  };
  cmdCancel.Click = [this] {
    try {
      ok_ = false;
      Hide();
    } catch (const rt::Error&) {
      showErrorBox("cmdCancel_Click");
    }
  };
  cmdImport.Click = [this] {
    try {
      browse();
    } catch (const rt::Error&) {
      // A failed browse leaves the folder as it was.
    }
  };
  // The close box works as Cancel: the dialog is hidden and stays loaded.
  QueryUnload = [this](int16_t& cancel, int16_t mode) {
    // Only the close box is turned into a hide; an unload for another reason goes ahead.
    if (mode == forms::unloadMode::FormControlMenu) {
      ok_ = false;
      cancel = 1;
      Hide();
    }
  };
}

void frmImport::loadCaptions() {
  setCaption(loadText(ui::ImportCaption));
  cmdCancel.setCaption(loadText(ui::Cancel));
  lblNumImages.setCaption(loadText(ui::NumImages));
  lblNumDocs.setCaption(loadText(ui::NumDocs));
  lblImageDir.setCaption(loadText(ui::ImageDirCaption));
  chkAutoMove.setCaption(loadText(ui::AutoMoveCaption));
  // The design's folder: ShowForm puts the real one in before the dialog is seen.
  txtImagesPath.setText(defaultSamplesFolder());
}

// Checks one count box. On a bad value it shows the message, puts the focus in that box and
// returns false.
bool frmImport::countAccepted(forms::TextBox& box) {
  int32_t message = 0;
  // Tested before rounding: "0.6" is refused although it would round to 1, and text without a
  // leading number counts as 0.
  if (rt::Val(box.Text()) < 1) {
    message = ui::NeedDocAndImage;
  } else {
    try {
      // Converted only to provoke the overflow; the result is dropped. "32767" passes and "32768"
      // gets the too-large message.
      countOf(box.Text());
    } catch (const rt::Error& e) {
      // Errors other than overflow go on to the OK button's handler, which shows them.
      if (e.number() != rt::err::Overflow) throw;
      message = ui::CountTooLarge;
    }
  }
  if (message == 0) return true;
  showErrorBox(loadText(message));
  box.SetFocus();
  return false;
}

void frmImport::okClicked() {
  // The || stops at the first bad box, so the user sees one message at a time.
  if (!countAccepted(txtImageCount) || !countAccepted(txtDocCount)) return;
  if (rt::trim(txtImagesPath.Text()).empty()) {
    showErrorBox(loadText(ui::NeedImageDir));
    txtImagesPath.SetFocus();
    return;
  }
  ok_ = true;
  Hide();
}

// Opens the browser with this dialog as its owner. An empty path leaves the text box unchanged.
void frmImport::browse() {
  rt::Ref<rt::Object> browser = rt::CreateObject(kProgIdBrowse);
  rt::setProperty(browser.get(), "Owner", rt::Variant(hWnd()));
  rt::callMethod(browser.get(), "Browse");
  std::string path = rt::CStr(rt::getProperty(browser.get(), "Path"));
  if (!path.empty()) txtImagesPath.setText(path);
}

bool frmImport::ShowForm() {
  // Loading has to come before the controls are filled, because the Load handler writes the
  // default folder into txtImagesPath and would overwrite ImagePath.
  if (!loaded()) forms::Load(*this);
  txtImagesPath.setText(ImagePath);
  txtDocCount.setText(std::to_string(DocumentCount));
  txtImageCount.setText(std::to_string(ImageCount));
  chkAutoMove.setValue(AutoMove ? 1 : 0);
  ok_ = false;
  Show(forms::vbModal);
  if (ok_) {
    // The folder is trimmed here as it was for the check in okClicked. Counts are rounded, so
    // "2.5" is returned as 2 and "3.5" as 4.
    ImagePath = rt::trim(txtImagesPath.Text());
    DocumentCount = countOf(txtDocCount.Text());
    ImageCount = countOf(txtImageCount.Text());
    AutoMove = chkAutoMove.Value() == 1;
  }
  return ok_;
}

}  // namespace zud
