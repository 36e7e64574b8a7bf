// The message box and the input box as a person sees them.
#include "Platform/Forms/MessageBoxForm.h"
#include "Platform/FormsQt/Screenshot.h"
#include "Platform/System/DialogService.h"

int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  formsqt::captureNextModal("MessageBox");
  sys::dialogs().messageBox("The release setup has been changed. Do you want to save the changes?",
                            sys::mb::YesNoCancel | sys::mb::Question, "Release Setup");
  formsqt::captureNextModal("InputBox");
  sys::dialogs().inputBox("Enter the name of the new batch class:", "New Batch Class", "Invoices");
  return 0;
}
