// A PDF document built from page images: one page per image, the page as large
// as the image at its resolution, and the document information entries.
//
// Pages are kept in memory until write(); pages added after a write are
// appended to the same document, so the next write holds them all.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/FolvexCapture/PageImage.h"

namespace folvex {

// Document information entries, UTF-8; empty entries are left out.
struct DocumentInfo {
  std::string author;
  std::string keywords;
  std::string title;
  std::string subject;
};

class PdfWriter {
 public:
  // Adds a page that shows `image` over the whole page. An image without pixels,
  // or a resolution that is not positive, is laid out at kDefaultDpi.
  void addPage(PageImage image);
  void setInfo(const DocumentInfo& info) { info_ = info; }
  const DocumentInfo& info() const { return info_; }
  size_t pageCount() const { return pages_.size(); }

  // The whole document as PDF 1.4 bytes. A document without pages raises 5:
  // readers refuse a PDF without a page.
  std::string build() const;
  // Writes build() to `path` through the file layer (its errors are raised); an
  // `owner` names the new file written beside the target (sys::writeFileAs). The
  // pages' image data goes from the pages onto the file, not through one buffer
  // of the whole document first.
  void write(const std::string& path, std::string_view owner = {}) const;

 private:
  // The document as pieces in their order: the text made for it, and the pages'
  // image data where the pages hold it.
  struct Pieces {
    std::deque<std::string> text;
    std::vector<std::string_view> all;
    size_t size = 0;
    Pieces& operator+=(std::string_view more);  // text, joined to the text before
    void data(std::string_view bytes);          // image data, referred to
  };
  Pieces assemble() const;

  std::vector<PageImage> pages_;
  DocumentInfo info_;
};

// A PDF text string of UTF-8 text: a literal string for printable ASCII, else
// UTF-16BE with its byte-order mark as a hexadecimal string.
std::string pdfTextString(const std::string& utf8);

}  // namespace folvex
