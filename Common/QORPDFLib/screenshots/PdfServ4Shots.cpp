// The status window of pdfserv4 as the back end shows it: merging part files with
// Cancel hidden, and waiting for a hub job with Cancel shown.
#include "Common/QORPDFLib/frmPDFStatus.h"
#include "Platform/FormsQt/Screenshot.h"

int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  pdfserv::frmPDFStatus& status = pdfserv::frmPDFStatus::instance();
  std::string progress = "Part 2 of 4";
  status.SetCaptions("Combining Temporary Files...", progress);
  status.put_CancelVisible(false);
  formsqt::saveScreenshot(status, "frmPDFStatus");
  progress = "Document OC4242 is being converted by the workgroup hub";
  status.SetCaptions("Waiting for the PDF Conversion Server...", progress);
  status.put_CancelVisible(true);
  formsqt::saveScreenshot(status, "frmPDFStatus-wait");
  forms::Unload(status);
  return 0;
}
