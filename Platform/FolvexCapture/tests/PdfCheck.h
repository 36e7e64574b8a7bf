// Checks of written PDFs for the tests: a structure check of our own (header,
// cross-reference offsets, trailer, page count, information strings), and the
// independent readers qpdf and poppler's pdfinfo and pdftoppm where installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace folvex::test {

struct PdfFacts {
  int pages = 0;
  std::map<std::string, std::string> info;  // literal strings of the information dictionary
};

// Every cross-reference entry points at its "n 0 obj", startxref at the table, the
// page tree counts the page objects. Facts are filled when the check passes.
::testing::AssertionResult checkStructure(const std::string& pdf, PdfFacts* facts = nullptr);

// True when the program is on PATH.
bool toolInstalled(const std::string& name);

struct ToolResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};
// Runs a program without a shell and captures its output.
ToolResult runTool(const std::vector<std::string>& argv);

// `qpdf --check` passes without errors or warnings.
::testing::AssertionResult qpdfAccepts(const std::string& path);
// pdfinfo's "Key: value" lines.
std::map<std::string, std::string> pdfInfo(const std::string& path);

struct Raster {
  int width = 0, height = 0;
  std::vector<uint8_t> gray;
  uint8_t at(int x, int y) const { return gray[static_cast<size_t>(y) * width + x]; }
};
// Page `page` (from 1) rendered in grey by pdftoppm at `dpi`.
Raster renderPage(const std::string& path, int page, int dpi);

// Skips the test when one of the programs is missing.
#define FOLVEX_REQUIRE_TOOL(name) \
  if (!::folvex::test::toolInstalled(name)) GTEST_SKIP() << name << " is not installed"

}  // namespace folvex::test
