// Small PDFs for the merge tests: written by hand (so the merge is checked
// against files it did not make) and read back through the PDF library.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <string>
#include <vector>

namespace stitch::test {

// A PDF of the given objects, numbered from 1 (object 1 the catalog), with its
// cross-reference table and trailer.
inline std::string pdfOf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char entry[32];
  for (size_t off : offsets) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A PDF with one empty page per entry of `widths`, each page as wide as its
// entry, so that a test can tell the pages and their order apart.
inline std::string tinyPdf(const std::vector<int>& widths) {
  std::vector<std::string> objects;
  std::string kids;
  for (size_t i = 0; i < widths.size(); ++i) kids += std::to_string(i + 3) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(widths.size()) + " >>");
  for (int w : widths) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " 100] >>");
  return pdfOf(objects);
}

// The widths of a PDF's pages in order, read with the PDF library.
inline std::vector<int> pageWidths(const std::string& path) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(path.c_str());
  std::vector<int> widths;
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages())
    widths.push_back(page.getObjectHandle().getKey("/MediaBox").getArrayItem(2).getIntValueAsInt());
  return widths;
}

}  // namespace stitch::test
