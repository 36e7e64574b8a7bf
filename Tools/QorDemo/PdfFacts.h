// What the demo tells of a written PDF: its page count and the first page's size.
#pragma once

#include <string>

namespace demo {

struct PdfFacts {
  int pages = 0;
  double widthInches = 0;   // of the first page's media box
  double heightInches = 0;
};

// Reads the file with the PDF library; a file it cannot read, that it reads only
// with warnings, or a page without a size raises 5.
PdfFacts pdfFacts(const std::string& path);

}  // namespace demo
