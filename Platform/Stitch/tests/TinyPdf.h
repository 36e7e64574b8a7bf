// Small PDFs for the merge tests: written by hand (so the merge is checked
// against files it did not make) and read back through the PDF library.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <string>
#include <vector>

namespace stitch::test {

// The header and the given objects, numbered from 1 (object 1 the catalog); each
// one's offset is added to `offsets`.
inline std::string bodyOf(const char* version, const std::vector<std::string>& objects, std::vector<size_t>& offsets) {
  std::string pdf = std::string("%PDF-") + version + "\n";
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  return pdf;
}

// A PDF of the given objects with its cross-reference table and trailer.
inline std::string pdfOf(const std::vector<std::string>& objects) {
  std::vector<size_t> offsets;
  std::string pdf = bodyOf("1.4", objects, offsets);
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

// The same objects with a cross-reference stream in place of the table (its
// entries uncompressed: type, offset in four bytes, generation in two), as PDF 1.5
// writers end a document.
inline std::string withXrefStream(const std::vector<std::string>& objects) {
  std::vector<size_t> offsets;
  std::string pdf = bodyOf("1.5", objects, offsets);
  const size_t xref = pdf.size();
  offsets.push_back(xref);  // the stream's own entry
  auto entry = [](int type, size_t offset, int generation) {
    std::string e(1, static_cast<char>(type));
    for (int shift = 24; shift >= 0; shift -= 8) e += static_cast<char>((offset >> shift) & 0xFF);
    return e + static_cast<char>(generation >> 8) + static_cast<char>(generation & 0xFF);
  };
  std::string entries = entry(0, 0, 65535);
  for (size_t off : offsets) entries += entry(1, off, 0);
  pdf += std::to_string(offsets.size()) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(offsets.size() + 1) + " /W [1 4 2] /Root 1 0 R /Length " +
         std::to_string(entries.size()) + " >>\nstream\n" + entries + "\nendstream\nendobj\n";
  return pdf + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A PDF (ending in a table) that took an update: object `number` replaced by
// `object`, in a table of its own after the first, whose trailer points back.
inline std::string withUpdate(const std::string& pdf, int number, const std::string& object) {
  const size_t startxref = pdf.rfind("startxref");
  const std::string previous = pdf.substr(startxref + 10, pdf.find('\n', startxref + 10) - startxref - 10);
  const size_t sizeAt = pdf.rfind("/Size ") + 6;
  const std::string size = pdf.substr(sizeAt, pdf.find(' ', sizeAt) - sizeAt);
  std::string updated = pdf;
  const size_t at = updated.size();
  updated += std::to_string(number) + " 0 obj\n" + object + "\nendobj\n";
  const size_t xref = updated.size();
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
  updated += "xref\n" + std::to_string(number) + " 1\n" + entry;
  return updated + "trailer\n<< /Size " + size + " /Root 1 0 R /Prev " + previous + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

// The objects of a PDF with one empty page per entry of `widths`, each page as
// wide as its entry, so that a test can tell the pages and their order apart;
// `tinyPdf` that PDF.
inline std::vector<std::string> tinyObjects(const std::vector<int>& widths) {
  std::vector<std::string> objects;
  std::string kids;
  for (size_t i = 0; i < widths.size(); ++i) kids += std::to_string(i + 3) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(widths.size()) + " >>");
  for (int w : widths) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " 100] >>");
  return objects;
}
inline std::string tinyPdf(const std::vector<int>& widths) { return pdfOf(tinyObjects(widths)); }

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
