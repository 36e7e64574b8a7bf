// The capture product's export of a released document's files in an image
// format, the one place every release data object (in memory, database-backed)
// exports through: it reads each page image whatever its kind (TIFF, JPEG, PNG,
// PCX) and writes the format asked for.
//
// The copies folder is `destination` joined with the document id as eight
// upper-case hexadecimal digits (created when missing). Files are numbered in
// document order, in upper-case hexadecimal without leading zeros (1 ... 9, A,
// ..., F, 10, ...): a page image takes one number per page, a non-image file one,
// so while every page image holds one page, item i is the file named i.
//
// | format | page images become |
// |---|---|
// | 6 (TIFF G4) | one bilevel Group 4 TIFF per page, "<n>.tif" (colour and grey made bilevel; a file that is one Group 4 page already is copied as it is) |
// | 0 (multi-page TIFF G4) | one multi-page Group 4 TIFF of every page, "<destination>/<id>.tif" beside the copies folder |
// | 14 (JPEG) | one JPEG per page, "<n>.jpg" (bilevel pages written grey) |
// | 12 (PCX) | one run-length PCX per page, "<n>.pcx" |
// | 7-11, 13, 15 | an unconverted copy of each file with the format's extension (".tif", ".bmp", ".cal") |
// | any other | nothing written; raises 5 |
//
// Non-image files are copied unchanged under their number with their own
// extension (for format 0 too, into the copies folder). A page image that cannot
// be read raises 5 with a description naming the file; file errors raise the
// file layer's numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct ExportFile {
  std::string path;       // the file as the batch keeps it
  std::string extension;  // a non-image file's extension without its point; empty for a page image
};

struct ExportedFiles {
  std::string copiesFolder;
  // For each file, in order: the number its copy (a page image's first page) took
  // in the copies folder. A caller that must find one file's copy goes by this
  // number, never by the file's position: a multi-page file takes several.
  std::vector<int32_t> firstNumbers;
};

// Exports the files; returns the copies folder and the number of each file's copy.
ExportedFiles exportDocumentFiles(const std::vector<ExportFile>& files, int32_t documentId,
                                  const std::string& destination, int32_t format);

}  // namespace orvane
