// Seeds of the image fuzz targets: small sample files of every kind the readers
// take (TIFF in every coding and in strips, JPEG, PNG, BMP, PCX), written into a
// corpus folder by the project's own sample writers.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Runtime/Error.h"

namespace folvex::samples {

inline void writeSampleSeeds(const std::string& folder) {
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  const Geometry small{40, 30, 200, 0};
  const Geometry strips{40, 30, 300, 8};
  try {
    put("g4.tif", tiff(1, TiffCoding::Group4, small));
    put("g4-strips.tif", tiff(2, TiffCoding::Group4, strips));
    put("g3-strips.tif", tiff(1, TiffCoding::Group3, strips));
    put("g3-2d.tif", tiff(1, TiffCoding::Group3TwoD, small));
    put("packbits.tif", tiff(1, TiffCoding::Packbits, strips));
    put("gray-lzw.tif", tiff(1, TiffCoding::Gray, small));
    put("rgb-deflate.tif", tiff(1, TiffCoding::Rgb, small));
    put("color.jpg", jpeg(small, true));
    put("gray-nodpi.jpg", jpeg({40, 30, 0, 0}, false));
    put("gray.png", png(small, false));
    put("alpha.png", png(small, true));
    for (int bits : {1, 4, 8, 24}) put("bmp" + std::to_string(bits) + ".bmp", bmp(small, bits));
    const img::Raster grey = img::readImage(png(small, false)).front();
    put("mono.pcx", img::writePcx(img::toBilevel(grey)));
    put("gray.pcx", img::writePcx(grey));
    put("rgb.pcx", img::writePcx(img::readImage(png(small, true)).front()));
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "seeds: %s\n", e.description().c_str());
  }
}

}  // namespace folvex::samples
