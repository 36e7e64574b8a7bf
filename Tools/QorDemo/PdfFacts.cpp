#include "Tools/QorDemo/PdfFacts.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <stdexcept>

#include "Platform/Runtime/Error.h"

namespace demo {

PdfFacts pdfFacts(const std::string& path) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    PdfFacts facts;
    facts.pages = static_cast<int>(pages.size());
    for (QPDFPageObjectHelper& page : pages) {
      const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
      if (box.urx - box.llx <= 0 || box.ury - box.lly <= 0) throw std::runtime_error("a page has no size");
      if (facts.widthInches == 0) {
        facts.widthInches = (box.urx - box.llx) / 72.0;
        facts.heightInches = (box.ury - box.lly) / 72.0;
      }
    }
    // A file the library had to mend while reading is no clean PDF: the demo says so
    // rather than count its pages.
    if (const std::vector<QPDFExc> warnings = pdf.getWarnings(); !warnings.empty()) {
      throw std::runtime_error(warnings.front().what());
    }
    return facts;
  } catch (const std::exception& e) {
    rt::raise(rt::err::InvalidCall, "qordemo", path + ": " + e.what());
  }
}

}  // namespace demo
