#include "Platform/FolvexCapture/tests/PdfCheck.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

extern char** environ;

namespace folvex::test {

::testing::AssertionResult checkStructure(const std::string& pdf, PdfFacts* facts) {
  if (pdf.rfind("%PDF-1.", 0) != 0) return ::testing::AssertionFailure() << "no PDF header";
  size_t sx = pdf.rfind("startxref\n");
  if (sx == std::string::npos || pdf.find("%%EOF", sx) == std::string::npos)
    return ::testing::AssertionFailure() << "no startxref or %%EOF";
  size_t xref = std::stoul(pdf.substr(sx + 10));
  if (pdf.compare(xref, 5, "xref\n") != 0) return ::testing::AssertionFailure() << "startxref misses the table";
  std::istringstream table(pdf.substr(xref + 5));
  int first = 0, count = 0;
  table >> first >> count;
  std::string offset, generation, kind;
  table >> offset >> generation >> kind;  // the free entry 0
  for (int n = 1; n < count; ++n) {
    table >> offset >> generation >> kind;
    std::string expected = std::to_string(n) + " 0 obj";
    if (kind != "n" || pdf.compare(std::stoul(offset), expected.size(), expected) != 0)
      return ::testing::AssertionFailure() << "entry " << n << " does not point at its object";
  }
  std::smatch m;
  std::string trailer = pdf.substr(xref);
  if (!std::regex_search(trailer, m, std::regex("/Size (\\d+)")) || std::stoi(m[1]) != count)
    return ::testing::AssertionFailure() << "trailer size differs from the table";

  PdfFacts found;
  std::regex page("/Type /Page[^s]");
  found.pages = static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
  if (!std::regex_search(pdf, m, std::regex("/Type /Pages /Count (\\d+)")) || std::stoi(m[1]) != found.pages)
    return ::testing::AssertionFailure() << "page tree count differs from the pages";
  std::regex entry("/(Author|Title|Subject|Keywords) \\(((?:\\\\.|[^\\\\)])*)\\)");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), entry); it != std::sregex_iterator(); ++it)
    found.info[(*it)[1]] = (*it)[2];
  if (facts) *facts = found;
  return ::testing::AssertionSuccess();
}

bool toolInstalled(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access(sys::joinPath(dir, name).c_str(), X_OK) == 0) return true;
  return false;
}

ToolResult runTool(const std::vector<std::string>& argv) {
  std::string out = sys::joinPath(sys::tempFolder(), "tool-output.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  ToolResult result;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    result.output = sys::readFile(out);
  }
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

::testing::AssertionResult qpdfAccepts(const std::string& path) {
  ToolResult r = runTool({"qpdf", "--check", path});
  if (r.exitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check exit " << r.exitCode << ":\n" << r.output;
}

std::map<std::string, std::string> pdfInfo(const std::string& path) {
  std::map<std::string, std::string> info;
  std::istringstream lines(runTool({"pdfinfo", "-enc", "UTF-8", path}).output);
  for (std::string line; std::getline(lines, line);) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t value = line.find_first_not_of(' ', colon + 1);
    info[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return info;
}

Raster renderPage(const std::string& path, int page, int dpi) {
  std::string prefix = sys::joinPath(sys::tempFolder(), "render");
  std::string n = std::to_string(page);
  runTool({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", n, "-l", n, "-singlefile", path, prefix});
  std::string pgm = sys::readFile(prefix + ".pgm");
  std::istringstream in(pgm);
  std::string magic;
  int maxval = 0;
  Raster r;
  in >> magic >> r.width >> r.height >> maxval;
  in.get();
  r.gray.resize(static_cast<size_t>(r.width) * r.height);
  in.read(reinterpret_cast<char*>(r.gray.data()), static_cast<std::streamsize>(r.gray.size()));
  return r;
}

}  // namespace folvex::test
