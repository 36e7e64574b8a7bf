// TIFF pages, one per directory. A bilevel page of Group 4 or one-dimensional
// Group 3 fax data keeps that data, strip by strip (CCITTFaxDecode); other
// bilevel pages are decoded to packed bits, everything else to grey or RGB
// samples, and compressed again for a Flate stream. Bilevel rows are checked or
// decoded to each strip's end, and a directory chain that breaks off before its
// last page (a file cut short) is damage: the file is refused, not taken as its
// first pages.
#include <algorithm>
#include <cstring>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/Imaging/FaxCheck.h"
#include "Platform/Imaging/TiffMemory.h"

namespace folvex {
namespace {

using img::tiffField;

void readResolution(TIFF* tif, PageImage* page) {
  const img::TiffResolution r = img::tiffResolution(tif);
  if (r.x > 0) page->xDpi = r.x;
  if (r.y > 0) page->yDpi = r.y;
}

// Raises FileCorrupt, naming page `number`, for damage found decoding its rows.
void refuseDamage(int number, const std::string& damage) {
  if (!damage.empty()) raiseImageError(code::FileCorrupt, img::tiffPageDamage(number, damage));
}

// How reading a page's strips as they stand went.
enum class RawStrips { Read, Unusable, Short };

// The strips of fax data as the file holds them: Unusable for a strip of no bytes
// or bytes beyond the file (the decoder then reports the damage), Short where the
// file gives fewer bytes than the strip's count.
RawStrips readRawStrips(TIFF* tif, const uint64_t* counts, uint32_t rowsPerStrip, uint64_t fileSize,
                        const PageImage& page, std::vector<PageImage::Strip>* data) {
  const uint32_t strips = TIFFNumberOfStrips(tif);
  uint64_t total = 0;
  for (uint32_t s = 0; s < strips; ++s) {
    total += counts[s];
    if (counts[s] == 0 || total > fileSize) return RawStrips::Unusable;
    std::string raw(static_cast<size_t>(counts[s]), '\0');
    const tmsize_t got = TIFFReadRawStrip(tif, s, raw.data(), static_cast<tmsize_t>(raw.size()));
    if (got != static_cast<tmsize_t>(raw.size())) return RawStrips::Short;
    const auto rows = std::min<uint32_t>(rowsPerStrip, static_cast<uint32_t>(page.height) - s * rowsPerStrip);
    data->push_back({static_cast<int32_t>(rows), std::move(raw)});
  }
  return RawStrips::Read;
}

// Whether the strips code the page's rows whole by a walk over their code words,
// as libtiff would decode them: every row of the page in a strip, no strip's count
// one that libtiff cuts down (above 1 MiB and ten times its rows unpacked).
bool faxStripsAreWhole(const std::vector<PageImage::Strip>& data, uint16_t compression, const PageImage& page) {
  const img::FaxCoding coding = compression == COMPRESSION_CCITTFAX4 ? img::FaxCoding::Group4 : img::FaxCoding::Group3OneD;
  const auto width = static_cast<uint32_t>(page.width);
  const uint64_t rowBytes = (static_cast<uint64_t>(width) + 7) / 8;
  int64_t rows = 0;
  for (const PageImage::Strip& strip : data) {
    const uint64_t size = strip.data.size();
    if (size > (uint64_t{1} << 20) && (size - 4096) / 10 > rowBytes * static_cast<uint64_t>(strip.rows)) return false;
    if (!img::faxRowsAreWhole(strip.data, coding, width, static_cast<uint32_t>(strip.rows))) return false;
    rows += strip.rows;
  }
  return rows == page.height;
}

// The fax data of a page that a PDF reader can decode as it stands, or false.
// Each strip is coded on its own, so a page of several strips (as scanners write
// them) keeps them as strips of its image. A page whose strips the walk over their
// code words does not find whole is decoded row by row, each strip to its end, to
// find damage a PDF reader would show as a broken page (a strip cut short, a code
// word that is no code) and name it as libtiff does.
bool readFaxData(TIFF* tif, uint16_t compression, uint64_t fileSize, int number, PageImage* page) {
  if (compression != COMPRESSION_CCITTFAX4 && compression != COMPRESSION_CCITTFAX3) return false;
  if (TIFFIsTiled(tif)) return false;
  if (tiffField<uint16_t>(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) != FILLORDER_MSB2LSB) return false;
  if (compression == COMPRESSION_CCITTFAX3 && (tiffField<uint32_t>(tif, TIFFTAG_GROUP3OPTIONS, 0) & GROUP3OPT_2DENCODING))
    return false;
  const uint32_t strips = TIFFNumberOfStrips(tif);
  const uint32_t rowsPerStrip = std::min<uint32_t>(
      tiffField<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page->height)), static_cast<uint32_t>(page->height));
  if (strips == 0 || rowsPerStrip == 0 || static_cast<uint64_t>(strips - 1) * rowsPerStrip >= static_cast<uint64_t>(page->height))
    return false;
  uint64_t* counts = nullptr;
  if (TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || !counts) return false;
  std::vector<PageImage::Strip> data;
  const RawStrips read = readRawStrips(tif, counts, rowsPerStrip, fileSize, *page, &data);
  if (read != RawStrips::Read || !faxStripsAreWhole(data, compression, *page))
    refuseDamage(number, img::decodeTiffRows(tif, nullptr));
  if (read == RawStrips::Unusable) return false;
  if (read == RawStrips::Short) raiseImageError(code::FileCorrupt, "TIFF strip");
  page->filter = ImageFilter::Ccitt;
  page->ccittK = compression == COMPRESSION_CCITTFAX4 ? -1 : 0;
  if (data.size() == 1) page->data = std::move(data.front().data);
  else page->strips = std::move(data);
  return true;
}

// A bilevel page in strips, decoded to rows of packed bits.
bool readBilevelStrips(TIFF* tif, int number, PageImage* page) {
  if (TIFFIsTiled(tif)) return false;
  const size_t rowBytes = (static_cast<size_t>(page->width) + 7) / 8;
  if (TIFFScanlineSize(tif) < static_cast<tmsize_t>(rowBytes)) return false;
  std::string bits(rowBytes * page->height, '\0');
  refuseDamage(number, img::decodeTiffRows(tif, [&](uint32_t y, const char* row) {
    std::memcpy(bits.data() + static_cast<size_t>(y) * rowBytes, row, rowBytes);
  }));
  page->filter = ImageFilter::Flate;
  page->data = deflateBytes(bits);
  return true;
}

// Any other page, through libtiff's RGBA reader.
void readSamples(TIFF* tif, bool gray, PageImage* page) {
  size_t pixels = static_cast<size_t>(page->width) * page->height;
  std::vector<uint32_t> raster(pixels);
  if (!TIFFReadRGBAImageOriented(tif, static_cast<uint32_t>(page->width), static_cast<uint32_t>(page->height),
                                 raster.data(), ORIENTATION_TOPLEFT, 1))
    raiseImageError(code::FileCorrupt, "TIFF samples");
  std::string samples(pixels * (gray ? 1 : 3), '\0');
  char* out = samples.data();
  for (uint32_t p : raster) {
    *out++ = static_cast<char>(TIFFGetR(p));
    if (!gray) {
      *out++ = static_cast<char>(TIFFGetG(p));
      *out++ = static_cast<char>(TIFFGetB(p));
    }
  }
  std::vector<uint32_t>().swap(raster);  // let go of the decoded raster before compressing
  page->colorSpace = gray ? ColorSpace::Gray : ColorSpace::Rgb;
  page->bitsPerComponent = 8;
  page->filter = ImageFilter::Flate;
  page->data = deflateBytes(samples);
}

// Page `number` (from 1) of the file, its current directory.
PageImage readPage(TIFF* tif, uint64_t fileSize, int number) {
  PageImage page;
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  checkImageSize(width, height);
  page.width = static_cast<int32_t>(width);
  page.height = static_cast<int32_t>(height);
  readResolution(tif, &page);

  uint16_t bits = tiffField<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
  uint16_t samples = tiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  uint16_t photometric = tiffField<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  uint16_t compression = tiffField<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  bool grayscale = samples == 1 && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
  // A forged size is refused before any buffer of that size is taken.
  if (!img::tiffDataCanHold(tif, width, height, fileSize)) raiseImageError(code::FileCorrupt, "declared size beyond its data");

  if (grayscale && bits == 1) {
    page.colorSpace = ColorSpace::Gray;
    page.bitsPerComponent = 1;
    // Fax data decodes white runs to white whatever the photometric says; decoded
    // rows keep the file's meaning of a 0 bit.
    if (readFaxData(tif, compression, fileSize, number, &page)) {
      page.inverted = photometric == PHOTOMETRIC_MINISBLACK;
      return page;
    }
    if (readBilevelStrips(tif, number, &page)) {
      page.inverted = photometric == PHOTOMETRIC_MINISWHITE;
      return page;
    }
  }
  // libtiff writes why it refuses into the buffer (a null one crashes it).
  char why[1024] = {};
  if (!TIFFRGBAImageOK(tif, why)) raiseImageError(code::ImageColors, why);
  readSamples(tif, grayscale, &page);
  return page;
}

}  // namespace

bool readTiff(std::string_view bytes, const std::function<bool(PageImage&&)>& take) {
  img::TiffBuffer file{std::string(bytes)};
  img::TiffHandle tif = img::openTiff(&file, "rm");
  if (!tif) raiseImageError(code::FileCorrupt, "TIFF header");
  for (int number = 1;; ++number) {
    if (!take(readPage(tif.get(), bytes.size(), number))) return false;
    switch (img::nextTiffDirectory(tif.get())) {
      case img::TiffNext::Page: break;
      case img::TiffNext::End: return true;
      case img::TiffNext::Damaged:
        raiseImageError(code::FileCorrupt, img::tiffPageDamage(number + 1, img::kTiffDirectoryDamage));
    }
  }
}

std::vector<PageImage> readTiff(std::string_view bytes) {
  std::vector<PageImage> pages;
  readTiff(bytes, [&](PageImage&& page) {
    pages.push_back(std::move(page));
    return true;
  });
  return pages;
}

ImageExtent tiffExtent(std::string_view bytes, int64_t maxPages) {
  ImageExtent extent;
  img::TiffBuffer file{std::string(bytes)};
  img::TiffHandle tif = img::openTiff(&file, "rm");
  if (!tif) return {1, 0};
  // Only the directories are read: a page's data is never touched here.
  do {
    uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    addPage(extent, width, height);
  } while (extent.pages <= maxPages && TIFFReadDirectory(tif.get()) == 1);
  return extent;
}

}  // namespace folvex
