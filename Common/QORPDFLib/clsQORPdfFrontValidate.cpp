// The validation of a complete setting: the rules are checked in a fixed order and
// the first that fails is raised, so that a setup panel can focus its control.
#include "Common/QORLIB/QorLib4Errors.h"
#include "Common/QORPDFLib/QORPdfServ4Enums.h"
#include "Common/QORPDFLib/QORPdfServ4Errors.h"
#include "Common/QORPDFLib/QORPdfServ4Strings.h"
#include "Common/QORPDFLib/clsQORPdfFrontImpl.h"
#include "Platform/Runtime/Convert.h"

namespace pdfserv {

rt::Variant clsQORPdfFront::SetupValidate() {
  auto fail = [this](int32_t code) {
    rt::raise(code, "clsQORPdfFront.SetupValidate", get_pdfGlobal()->GetErrorMessage(code));
  };
  // The version is read as a number for every rule, so " 2" counts as version 2
  // here, and a text that is no number fails with the conversion error.
  auto version = [this] { return rt::CDbl(rt::Variant(f.DrumethVersion)); };
  const double v2 = CAPTURE_2, v3 = CAPTURE_3;

  if (version() == v2 && !f.Orientation0 && !f.Orientation90 && !f.Orientation180 && !f.Orientation270)
    fail(QOR_ERR_NO_ORIENTATION);
  if ((version() == v2 || version() == v3) &&
      (f.ConfidenceThreshold < 1 || f.ConfidenceThreshold > 100))
    fail(QOR_ERR_CONFIDENCE_THRESHOLD);
  if (version() == v3) {
    // The panel lists the placeholder as the only workflow when the hub gave none.
    if (f.WorkgroupHub.empty() || f.Workflow == strings().load(text::kHubPlaceholder))
      fail(QOR_ERR_WORKGROUP_HUB);
    if (f.WatchedFolder.empty()) fail(QOR_ERR_WATCH_FOLDER);
    if (f.OutputFolder.empty()) fail(QOR_ERR_OUTPUT_FOLDER);
    if (f.Workflow.empty()) fail(QOR_ERR_WORKFLOW);
    if (f.PageContent == "Image Only" && f.Workflow != "PDF Image Only") fail(QOR_ERR_PDF_IMAGE_ONLY);
    if (f.InputImageType < qorlib::QOR_FORMAT_PDF_SINGLE) fail(QOR_ERR_PDF_BAD_IMAGE_FORMAT);
  }
  return rt::Variant();
}

}  // namespace pdfserv
