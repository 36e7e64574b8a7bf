// A fresh private folder per test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace xb::test {

// Ties a folder's lifetime to the object; file() only joins a path and creates nothing.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "xbase-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error_code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the same folder a second time, while the other still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace xb::test
