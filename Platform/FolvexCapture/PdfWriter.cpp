/*
 * Turns the pages held by a PdfWriter into the bytes of a PDF. assemble() first gives out the
 * object numbers, then writes the objects in numeric order and notes the byte offset of each for
 * the cross-reference table at the end. Generated text is stored in the pieces, while image data
 * is only referred to inside pages_, so the pieces are usable only while the pages stay unchanged.
 * build() joins them into one string and write() passes them to the file layer.
 */
#include "Platform/FolvexCapture/PdfWriter.h"

#include <cstdio>

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"

namespace folvex {
namespace {

// Object numbers: the catalog, the page tree and the information dictionary
// come first; each page then takes its page, its contents and its images (one,
// or one per strip of fax data).
constexpr int kCatalog = 1;
constexpr int kPages = 2;
constexpr int kInfo = 3;
constexpr int kFirstPage = 4;

int imageCount(const PageImage& page) { return page.strips.empty() ? 1 : static_cast<int>(page.strips.size()); }

// Two decimals at most, with trailing zeros and then a bare point removed: 57.60 becomes 57.6. The
// point stops the loop before the whole digits, so 100.00 gives 100.
std::string number(double v) {
  std::string s = rt::fixedText(v, 2);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// NaN fails the comparison as well and gets the default.
double usableDpi(double dpi) { return dpi > 0 ? dpi : kDefaultDpi; }

std::string colorSpaceName(ColorSpace c) {
  switch (c) {
    case ColorSpace::Gray: return "/DeviceGray";
    case ColorSpace::Rgb: return "/DeviceRGB";
    case ColorSpace::Cmyk: return "/DeviceCMYK";
  }
  return "/DeviceGray";
}

int componentCount(ColorSpace c) { return c == ColorSpace::Gray ? 1 : c == ColorSpace::Rgb ? 3 : 4; }

// The dictionary of an image `rows` high holding `length` bytes.
std::string imageDictionary(const PageImage& img, int32_t rows, size_t length) {
  std::string d = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(img.width) + " /Height " +
                  std::to_string(rows) + " /ColorSpace " + colorSpaceName(img.colorSpace) +
                  " /BitsPerComponent " + std::to_string(img.bitsPerComponent);
  switch (img.filter) {
    case ImageFilter::Dct: d += " /Filter /DCTDecode"; break;
    case ImageFilter::Flate: d += " /Filter /FlateDecode"; break;
    case ImageFilter::Ccitt:
      // Rows bounds the decoding, so data with or without an end-of-block code reads alike.
      d += " /Filter /CCITTFaxDecode /DecodeParms << /K " + std::to_string(img.ccittK) + " /Columns " +
           std::to_string(img.width) + " /Rows " + std::to_string(rows) + " /EndOfBlock false >>";
      break;
  }
  // One reversed pair per component, so an inverted CMYK image gets [1 0 1 0 1 0 1 0].
  if (img.inverted) {
    d += " /Decode [";
    for (int i = 0; i < componentCount(img.colorSpace); ++i) d += i ? " 1 0" : "1 0";
    d += "]";
  }
  return d + " /Length " + std::to_string(length) + " >>";
}

// PDF date of the clock's local time, without a zone (readers take it as local).
std::string pdfDate() {
  sys::LocalTime t = sys::toLocal(sys::clock().now());
  char buf[32];
  std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return std::string("(") + buf + ")";
}

}  // namespace

// A single control or non-ASCII byte, a line break included, selects the hexadecimal form for the
// whole string: "é" becomes <FEFF00E9>. Empty text gives ().
std::string pdfTextString(const std::string& utf8) {
  bool plain = true;
  for (unsigned char c : utf8) plain = plain && c >= 0x20 && c < 0x7F;
  if (plain) {
    std::string s = "(";
    for (char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') s += '\\';
      s += c;
    }
    return s + ")";
  }
  static const char* hex = "0123456789ABCDEF";
  std::string s = "<FEFF";
  auto unit = [&](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) s += hex[(u >> shift) & 0xF];
  };
  for (char32_t cp : rt::codePoints(utf8)) {
    // A byte that is no UTF-8 has no character: readers show the replacement character.
    if (rt::isRawByte(cp)) cp = 0xFFFD;
    if (cp >= 0x10000) {
      // Beyond 16 bits a character takes a surrogate pair: U+1F600 leaves 0xF600, whose upper ten
      // bits give D83D and lower ten DE00.
      uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(static_cast<uint32_t>(cp));
    }
  }
  return s + ">";
}

// Resolutions are settled here because assemble() divides by them without a check.
void PdfWriter::addPage(PageImage image) {
  image.xDpi = usableDpi(image.xDpi);
  image.yDpi = usableDpi(image.yDpi);
  pages_.push_back(std::move(image));
}

PdfWriter::Pieces& PdfWriter::Pieces::operator+=(std::string_view more) {
  // Text continues the last string only if that string is also the last piece; after image data a
  // new one starts. The deque keeps earlier strings in place as it grows, so the views on them in
  // `all` stay valid, even for short strings stored inside the string object.
  if (all.empty() || text.empty() || all.back().data() != text.back().data()) {
    text.emplace_back();
    all.emplace_back();
  }
  text.back() += more;
  // Appending may move the string's buffer and changes its length, so the view is taken anew.
  all.back() = text.back();
  size += more.size();
  return *this;
}

void PdfWriter::Pieces::data(std::string_view bytes) {
  all.push_back(bytes);
  size += bytes.size();
}

std::string PdfWriter::build() const {
  const Pieces pieces = assemble();
  std::string out;
  out.reserve(pieces.size);
  for (std::string_view piece : pieces.all) out += piece;
  return out;
}

PdfWriter::Pieces PdfWriter::assemble() const {
  if (pages_.empty()) rt::raise(rt::err::InvalidCall);

  std::vector<int> pageObjects;
  int objects = kFirstPage;
  for (const PageImage& page : pages_) {
    pageObjects.push_back(objects);
    // A page takes its own object, its contents and its images: with one image the first page uses
    // 4 to 6 and the next starts at 7. The final value is one past the last number, which leaves
    // room for entry 0 in the offsets.
    objects += 2 + imageCount(page);
  }
  Pieces out;
  out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets(static_cast<size_t>(objects), 0);
  auto begin = [&](int n) {
    // The size so far is the object's offset, so it is noted before the header is added.
    offsets[n] = out.size;
    out += std::to_string(n) + " 0 obj\n";
  };
  // `image` tells whether the data may be referred to. Page contents are a local string of the
  // page loop and must be copied; image data lives in pages_.
  auto stream = [&](int n, const std::string& dict, std::string_view data, bool image) {
    begin(n);
    out += dict;
    out += "\nstream\n";
    if (image) out.data(data);
    else out += data;
    out += "\nendstream\nendobj\n";
  };

  begin(kCatalog);
  out += "<< /Type /Catalog /Pages " + std::to_string(kPages) + " 0 R >>\nendobj\n";

  begin(kPages);
  out += "<< /Type /Pages /Count " + std::to_string(pages_.size()) + " /Kids [";
  for (size_t i = 0; i < pages_.size(); ++i) out += (i ? " " : "") + std::to_string(pageObjects[i]) + " 0 R";
  out += "] >>\nendobj\n";

  begin(kInfo);
  out += "<< /Producer (Folvex Capture) /CreationDate " + pdfDate();
  const std::pair<const char*, const std::string*> entries[] = {
      {"Author", &info_.author}, {"Keywords", &info_.keywords}, {"Title", &info_.title}, {"Subject", &info_.subject}};
  for (const auto& [key, value] : entries)
    if (!value->empty()) out += std::string(" /") + key + " " + pdfTextString(*value);
  out += " >>\nendobj\n";

  for (size_t i = 0; i < pages_.size(); ++i) {
    const PageImage& img = pages_[i];
    const int page = pageObjects[i];
    // PDF units are 1/72 inch: 2200 rows at 200 dpi make 792 units.
    const double rowHeight = 72.0 / img.yDpi;
    std::string w = number(img.width * 72.0 / img.xDpi);
    std::string h = number(img.height * rowHeight);
    std::string resources, content;
    // Images top to bottom: image k covers its rows below those of the images before it.
    int32_t rowsAbove = 0;
    for (int k = 0; k < imageCount(img); ++k) {
      const int32_t rows = img.strips.empty() ? img.height : img.strips[static_cast<size_t>(k)].rows;
      resources += " /Im" + std::to_string(k) + " " + std::to_string(page + 2 + k) + " 0 R";
      // The origin is the page's bottom-left corner, so a strip's offset counts the rows below it.
      // With strips of 1000 and 1200 rows at 200 dpi, the first is 360 high at 432 and the second
      // 432 high at 0. q and Q keep each matrix from acting on the next image.
      content += (k ? " " : "") + std::string("q ") + w + " 0 0 " + number(rows * rowHeight) + " 0 " +
                 number((img.height - rowsAbove - rows) * rowHeight) + " cm /Im" + std::to_string(k) + " Do Q";
      rowsAbove += rows;
    }
    begin(page);
    out += "<< /Type /Page /Parent " + std::to_string(kPages) + " 0 R /MediaBox [0 0 " + w + " " + h +
           "] /Resources << /XObject <<" + resources + " >> >> /Contents " + std::to_string(page + 1) +
           " 0 R >>\nendobj\n";
    stream(page + 1, "<< /Length " + std::to_string(content.size()) + " >>", content, false);
    if (img.strips.empty()) {
      stream(page + 2, imageDictionary(img, img.height, img.data.size()), img.data, true);
    } else {
      for (size_t k = 0; k < img.strips.size(); ++k) {
        const PageImage::Strip& strip = img.strips[k];
        stream(page + 2 + static_cast<int>(k), imageDictionary(img, strip.rows, strip.data.size()), strip.data,
               true);
      }
    }
  }

  size_t xref = out.size;
  out += "xref\n0 " + std::to_string(offsets.size()) + "\n0000000000 65535 f \n";
  for (size_t n = 1; n < offsets.size(); ++n) {
    char line[24];
    // Readers find entries by position, so each must be exactly 20 bytes, including the space
    // before the line feed.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[n]);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size()) + " /Root " + std::to_string(kCatalog) +
         " 0 R /Info " + std::to_string(kInfo) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

void PdfWriter::write(const std::string& path, std::string_view owner) const {
  // The temporary pieces live until the call returns, so their views hold throughout the writing.
  sys::writeFileParts(path, assemble().all, owner);
}

}  // namespace folvex
