// Runs a test under a locale of the C library, as the window layer sets it for a
// person's program: with setlocale(LC_ALL, "") on an environment that names it.
//
// The locale comes from the machine (scripts/bootstrap makes de_DE.UTF-8 and
// tr_TR.UTF-8); where the machine lacks it, it is built once per test program with
// localedef into a private folder that LOCPATH names. A locale that cannot be had
// fails the test with the reason: a test that ran in "C" would prove nothing.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace rt::test {

namespace detail {

// The private folder of built locales, removed when the test program ends.
struct BuiltLocales {
  std::string folder;
  ~BuiltLocales() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};
inline BuiltLocales& builtLocales() {
  static BuiltLocales built;
  return built;
}

// "de_DE.UTF-8" built by localedef into a folder of its own in the private folder,
// which LOCPATH then names too; the reason when it could not be. (The C library
// remembers a locale it did not find under a list of folders: a new list makes it look again.)
inline std::string buildLocale(const std::string& name) {
  BuiltLocales& built = builtLocales();
  if (built.folder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qor-locales-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return "no private folder for the locales";
    built.folder = pattern;
  }
  const size_t dot = name.find('.');
  const std::string source = name.substr(0, dot);
  const std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
  const std::string folder = built.folder + "/" + name;
  std::error_code ignored;
  std::filesystem::create_directory(folder, ignored);
  const std::string target = folder + "/" + name;
  std::vector<std::string> args = {"localedef", "-i", source, "-f", charmap, target};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, argv.data(), environ) != 0)
    return "localedef could not be started (Debian package locales)";
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return "localedef could not be waited for";
  // localedef exits with 1 for warnings about the source; the locale is written all the same.
  if (!std::filesystem::exists(target + "/LC_CTYPE")) return "localedef could not build " + name + " into " + folder;
  const char* before = std::getenv("LOCPATH");
  const std::string path = before && *before ? std::string(before) + ":" + folder : folder;
  ::setenv("LOCPATH", path.c_str(), 1);
  return {};
}

}  // namespace detail

// The process runs under `name` (setlocale(LC_ALL, "") with LC_ALL=name) until the
// end of the scope, then under "C" again. The environment keeps its own LC_ALL, so
// that programs a test starts (qpdf, pdfinfo) answer in their usual form.
class ProcessLocale {
 public:
  explicit ProcessLocale(const std::string& name) {
    if (!setFromEnvironment(name)) {
      const std::string why = detail::buildLocale(name);
      if (!why.empty()) {
        problem_ = why;
        return;
      }
      if (!setFromEnvironment(name)) problem_ = "setlocale refuses " + name + " even as built by localedef";
    }
  }
  ~ProcessLocale() { std::setlocale(LC_ALL, "C"); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;

  // Whether the process runs under the locale; the reason when it does not.
  ::testing::AssertionResult active() const {
    if (problem_.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the locale could not be had: " << problem_;
  }

 private:
  static bool setFromEnvironment(const std::string& name) {
    const char* before = std::getenv("LC_ALL");
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("LC_ALL", name.c_str(), 1);
    const bool set = std::setlocale(LC_ALL, "") != nullptr;
    if (kept) ::setenv("LC_ALL", kept->c_str(), 1);
    else ::unsetenv("LC_ALL");
    return set;
  }

  std::string problem_;
};

}  // namespace rt::test
