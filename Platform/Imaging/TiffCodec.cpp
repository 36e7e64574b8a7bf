// TIFF through libtiff on bytes in memory. Bilevel pages are read row by row
// whatever their coding and strips, each strip to its end (one cut short is
// damage); 8-bit grey and RGB pages in strips strip by strip; every other page
// through libtiff's RGBA reader, as grey when it has one grey sample, else as
// colour. Every page's strips must be able to hold the size its directory
// declares before any of it is decoded, and a directory chain that breaks off
// before its last page is damage.
#include <algorithm>
#include <cstring>

#include "Platform/Imaging/ImageBounds.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Imaging/TiffMemory.h"
#include "Platform/Runtime/Error.h"

namespace img {
namespace {

// An 8-bit grey or RGB page in strips, top row first: decoded strip by strip
// straight into the page, where libtiff's RGBA reader would take four bytes a
// pixel beside it and convert every pixel. False for any other layout.
bool readByteStrips(TIFF* tif, bool grey, uint16_t photometric, Raster* page) {
  const uint16_t bits = tiffField<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
  const uint16_t samples = tiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  const bool rgb = samples == 3 && photometric == PHOTOMETRIC_RGB &&
                   tiffField<uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_CONTIG;
  if (bits != 8 || !(grey || rgb) || TIFFIsTiled(tif) ||
      tiffField<uint16_t>(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) != SAMPLEFORMAT_UINT ||
      tiffField<uint16_t>(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) != ORIENTATION_TOPLEFT) {
    return false;
  }
  page->pixels = grey ? Pixels::Gray : Pixels::Rgb;
  const size_t rowBytes = page->rowBytes();
  const auto height = static_cast<uint32_t>(page->height);
  const uint32_t rowsPerStrip = std::min(tiffField<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, height), height);
  if (rowsPerStrip == 0 || static_cast<uint64_t>(TIFFScanlineSize64(tif)) != rowBytes) return false;
  page->data.resize(rowBytes * height);
  uint32_t strip = 0;
  for (uint32_t y = 0; y < height; y += rowsPerStrip, ++strip) {
    const size_t size = rowBytes * std::min(rowsPerStrip, height - y);
    if (TIFFReadEncodedStrip(tif, strip, page->data.data() + rowBytes * y, static_cast<tmsize_t>(size)) < 0) {
      raiseBadImage("TIFF strip " + std::to_string(strip));
    }
  }
  if (photometric == PHOTOMETRIC_MINISWHITE) {
    for (char& c : page->data) c = static_cast<char>(~static_cast<unsigned char>(c));
  }
  return true;
}

// Page `number` (from 1) of the file, its current directory.
Raster readPage(TIFF* tif, uint64_t fileSize, int number) {
  Raster page;
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  checkSize(width, height);
  page.width = static_cast<int32_t>(width);
  page.height = static_cast<int32_t>(height);
  applyResolution(tiffResolution(tif), &page);
  // Before any buffer of the declared size is taken, fax pages included (a strip cut
  // far short with its byte count made to match, which decoding would find only
  // after the page's buffer is taken).
  if (!tiffDataCanHold(tif, width, height, fileSize)) raiseBadImage("TIFF declared size beyond its data");

  const uint16_t bits = tiffField<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
  const uint16_t samples = tiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  const uint16_t photometric = tiffField<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  const bool grey = samples == 1 && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);

  if (grey && bits == 1 && !TIFFIsTiled(tif)) {
    page.pixels = Pixels::Bilevel;
    const size_t rowBytes = page.rowBytes();
    if (static_cast<size_t>(TIFFScanlineSize(tif)) < rowBytes) raiseBadImage("TIFF rows");
    page.data.resize(rowBytes * height);
    const unsigned char flip = photometric == PHOTOMETRIC_MINISBLACK ? 0xFF : 0x00;
    const std::string damage = decodeTiffRows(tif, [&](uint32_t y, const char* row) {
      char* out = page.data.data() + static_cast<size_t>(y) * rowBytes;
      for (size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<char>(static_cast<unsigned char>(row[i]) ^ flip);
    });
    if (!damage.empty()) raiseBadImage(tiffPageDamage(number, damage));
    if (width % 8) {  // bits past the width stay white
      const auto mask = static_cast<unsigned char>(0xFF00u >> (width % 8));
      for (uint32_t y = 0; y < height; ++y) page.data[(y + 1) * rowBytes - 1] &= static_cast<char>(mask);
    }
    return page;
  }

  if (readByteStrips(tif, grey, photometric, &page)) return page;
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) raiseBadImage(std::string("TIFF colours: ") + message);
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    raiseBadImage("TIFF samples");
  }
  page.pixels = grey ? Pixels::Gray : Pixels::Rgb;
  page.data.reserve(raster.size() * (grey ? 1 : 3));
  for (uint32_t p : raster) {
    page.data += static_cast<char>(TIFFGetR(p));
    if (!grey) {
      page.data += static_cast<char>(TIFFGetG(p));
      page.data += static_cast<char>(TIFFGetB(p));
    }
  }
  return page;
}

void check(int ok) {
  if (!ok) rt::raise(rt::err::DeviceIO, "", "The TIFF cannot be written");
}

}  // namespace

PageTally tallyTiff(std::string_view bytes) {
  TiffBuffer file{std::string(bytes)};
  TiffHandle tif = openTiff(&file, "rm");
  if (!tif) raiseBadImage("TIFF header");
  // Directories only, as forEachTiffPage walks them: libtiff reads no strip for them.
  PageTally tally;
  do {
    uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    ++tally.pages;
    tally.pixels += static_cast<int64_t>(std::min<uint64_t>(uint64_t{width} * height, kMaxDocumentPixels + 1));
  } while (tally.pages <= kMaxDocumentPages && tally.pixels <= kMaxDocumentPixels && TIFFReadDirectory(tif.get()) == 1);
  return tally;
}

void forEachTiffPage(std::string_view bytes, const std::function<void(Raster&&)>& take) {
  TiffBuffer file{std::string(bytes)};
  TiffHandle tif = openTiff(&file, "rm");
  if (!tif) raiseBadImage("TIFF header");
  for (int number = 1;; ++number) {
    take(readPage(tif.get(), bytes.size(), number));
    switch (nextTiffDirectory(tif.get())) {
      case TiffNext::Page: break;
      case TiffNext::End: return;
      case TiffNext::Damaged: raiseBadImage(tiffPageDamage(number + 1, kTiffDirectoryDamage));
    }
  }
}

std::vector<Raster> readTiff(std::string_view bytes) {
  std::vector<Raster> pages;
  forEachTiffPage(bytes, [&](Raster&& page) { pages.push_back(std::move(page)); });
  return pages;
}

bool isSinglePageTiffG4(std::string_view bytes) {
  if (sniffFormat(bytes) != ImageFormat::Tiff) return false;
  TiffBuffer file{std::string(bytes)};
  TiffHandle tif = openTiff(&file, "rm");
  if (!tif) return false;
  TIFF* t = tif.get();
  const uint16_t photometric = tiffField<uint16_t>(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  return tiffField<uint16_t>(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == COMPRESSION_CCITTFAX4 &&
         tiffField<uint16_t>(t, TIFFTAG_BITSPERSAMPLE, 1) == 1 && tiffField<uint16_t>(t, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
         (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) && !TIFFIsTiled(t) &&
         nextTiffDirectory(t) == TiffNext::End;
}

std::string writeTiffG4(const std::vector<Raster>& pages) {
  TiffBuffer buffer;
  {
    TiffHandle tif = openTiff(&buffer, "w");
    if (!tif) rt::raise(rt::err::DeviceIO, "", "The TIFF cannot be written");
    TIFF* t = tif.get();
    const auto count = static_cast<uint16_t>(pages.size());
    for (uint16_t n = 0; n < count; ++n) {
      const Raster page = toBilevel(pages[n]);
      check(TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width)));
      check(TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height)));
      check(TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1));
      check(TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1));
      check(TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4));
      check(TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE));
      check(TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB));
      check(TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height)));
      check(TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH));
      check(TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(page.xDpi)));
      check(TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(page.yDpi)));
      if (count > 1) {
        check(TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE));
        check(TIFFSetField(t, TIFFTAG_PAGENUMBER, n, count));
      }
      std::string row(page.rowBytes(), '\0');
      for (int32_t y = 0; y < page.height; ++y) {
        std::memcpy(row.data(), page.data.data() + static_cast<size_t>(y) * row.size(), row.size());
        check(TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0) >= 0);
      }
      check(TIFFWriteDirectory(t));
    }
  }  // closing the handle finishes the file
  return buffer.bytes;
}

}  // namespace img
