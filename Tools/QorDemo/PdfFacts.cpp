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
    pdf.processFile(path.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    PdfFacts facts;
    facts.pages = static_cast<int>(pages.size());
    if (!pages.empty()) {
      const QPDFObjectHandle::Rectangle box = pages.front().getMediaBox().getArrayAsRectangle();
      facts.widthInches = (box.urx - box.llx) / 72.0;
      facts.heightInches = (box.ury - box.lly) / 72.0;
    }
    return facts;
  } catch (const std::exception& e) {
    rt::raise(rt::err::InvalidCall, "qordemo", path + ": " + e.what());
  }
}

}  // namespace demo
