// The registry store: a machine root and a user root, one text file each.
//
// Files: $QOR_REGISTRY_MACHINE and $QOR_REGISTRY_USER when set; else, in tests
// (QOR_TEST_ROOT set), files in the test process's private root; else
// /etc/qor/machine.reg and <configuration folder>/user.reg. Key paths use "\"
// between their parts, as the original's, and are found without regard to
// letter case. Values are text or 32-bit numbers (DWORD).
//
// Every call reads the file afresh under a shared lock, and every change is a
// read, edit and write under an exclusive lock, so that processes sharing a
// root never lose each other's changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sys {

class RegistryStore {
 public:
  explicit RegistryStore(std::string filePath) : path_(std::move(filePath)) {}

  static RegistryStore machine();
  static RegistryStore user();

  const std::string& filePath() const { return path_; }

  bool keyExists(const std::string& key) const;
  // Text of a value (a number as decimal text); none when key or value is missing.
  std::optional<std::string> getString(const std::string& key, const std::string& name) const;
  // A number value; none when missing or when the value is text.
  std::optional<uint32_t> getDword(const std::string& key, const std::string& name) const;
  // The names of the values of a key and of its direct subkeys, as first written.
  std::vector<std::string> valueNames(const std::string& key) const;
  std::vector<std::string> subKeys(const std::string& key) const;

  // Changes create the key (and the keys above it) when missing. A store that
  // cannot be written raises the file layer's error.
  void createKey(const std::string& key);
  void setString(const std::string& key, const std::string& name, const std::string& value);
  void setDword(const std::string& key, const std::string& name, uint32_t value);
  // False when there was nothing to delete. Deleting a key deletes its subkeys.
  bool deleteValue(const std::string& key, const std::string& name);
  bool deleteKey(const std::string& key);

 private:
  std::string path_;
};

}  // namespace sys
