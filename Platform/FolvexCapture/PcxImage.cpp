// PCX pages, decoded by the imaging layer's reader and compressed again for a
// Flate stream: bilevel pages as one bit a pixel, grey and colour as bytes.
#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Runtime/Error.h"

namespace folvex {

std::vector<PageImage> readPcx(std::string_view bytes) {
  img::Raster raster;
  try {
    raster = img::readPcx(bytes);
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::InvalidCall) throw;
    raiseImageError(code::FileCorrupt, e.description());
  }
  PageImage page;
  page.width = raster.width;
  page.height = raster.height;
  page.xDpi = raster.xDpi;
  page.yDpi = raster.yDpi;
  page.colorSpace = raster.pixels == img::Pixels::Rgb ? ColorSpace::Rgb : ColorSpace::Gray;
  page.bitsPerComponent = raster.pixels == img::Pixels::Bilevel ? 1 : 8;
  page.inverted = raster.pixels == img::Pixels::Bilevel;  // a 1 bit is black
  page.filter = ImageFilter::Flate;
  page.data = deflateBytes(raster.data);
  return {page};
}

}  // namespace folvex
