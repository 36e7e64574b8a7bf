/*
 * Keeps a registry-like tree of keys and typed values in one text file per store. In memory the
 * tree is a flat list of keys with full paths; parent and child are told apart only by comparing
 * those paths. Each read loads and parses the whole file afresh, so nothing is cached between
 * calls. Each change goes through modify, which parses, edits and writes back inside one locked
 * rewrite. Public methods bring key paths to one form with normalKey before searching, and names
 * compare without regard to case.
 */
#include "Platform/System/Registry.h"

#include <cstdlib>
#include <functional>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace sys {

namespace {

// ---- The file format ----
//
//   [Software\Maker\Product]
//   ExePath=s:/opt/product
//   Count=d:42
//
// Names, values and key paths are percent-escaped where a character could be
// taken for the format ("%", "=", "[", "]", line ends, blanks at either end).

struct Value {
  std::string name;
  bool isDword = false;
  // Holds the data only when isDword is false; otherwise dword does and this stays empty.
  std::string text;
  uint32_t dword = 0;
};
struct Key {
  // The full path from the top, not just the last part, in the spelling used when the key was
  // created.
  std::string path;
  std::vector<Value> values;
};
using Hive = std::vector<Key>;

// Encodes bytes, so "a=b" becomes "a%3Db" and " x" becomes "%20x". Escaping "%" itself is what
// lets unescape restore the exact text; bytes from 0x80 up pass unchanged, which leaves UTF-8
// readable.
std::string escape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    bool edgeBlank = c == ' ' && (i == 0 || i + 1 == s.size());
    if (c == '%' || c == '=' || c == '[' || c == ']' || c < 0x20 || edgeBlank) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text before they are read. A "%" without two hex digits
    // after it is kept as it stands, so "100%" survives.
    int hi = s[i] == '%' && i + 2 < s.size() ? hexDigit(s[i + 1]) : -1;
    int lo = hi >= 0 ? hexDigit(s[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

Hive parse(const std::string& text) {
  Hive hive;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (line.empty()) continue;
    // A written value line cannot be mistaken for a header, because escape encodes brackets in
    // names and data.
    if (line.front() == '[' && line.back() == ']') {
      hive.push_back(Key{unescape(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    size_t eq = line.find('=');
    // The shortest valid line has an empty value, such as "Count=s:", where eq is 5 and the size
    // 8. Other lines, and values before the first header, do not enter the hive, so the next
    // rewrite leaves them out.
    if (hive.empty() || eq == std::string::npos || line.size() < eq + 3 || line[eq + 2] != ':') continue;
    Value v;
    v.name = unescape(line.substr(0, eq));
    // Any type letter other than "d" is read as text.
    v.isDword = line[eq + 1] == 'd';
    std::string data = unescape(line.substr(eq + 3));
    if (v.isDword)
      v.dword = static_cast<uint32_t>(std::strtoul(data.c_str(), nullptr, 10));
    else
      v.text = std::move(data);
    hive.back().values.push_back(std::move(v));
  }
  return hive;
}

// Writes what parse reads back to an equal hive, keeping the order of keys and values. The empty
// line after each key is only for the reader; parse skips it.
std::string serialise(const Hive& hive) {
  std::string out;
  for (const Key& k : hive) {
    out += "[" + escape(k.path) + "]\n";
    for (const Value& v : k.values)
      out += escape(v.name) + (v.isDword ? "=d:" + std::to_string(v.dword) : "=s:" + escape(v.text)) + "\n";
    out += "\n";
  }
  return out;
}

// "\A\\B\" becomes "A\B": parts between single separators.
std::string normalKey(const std::string& key) {
  std::string out;
  for (const std::string& part : rt::split(key, "\\")) {
    // Skipping empty parts means a key of separators alone becomes empty, which stands for the top
    // of the tree: subKeys lists from there, while createKey, store and deleteKey refuse it.
    if (part.empty()) continue;
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

bool isBelow(const std::string& path, const std::string& key) {
  // The separator test keeps siblings apart: "Software\Maker2" is not below "Software\Maker",
  // since position 14 holds "2". The size test comes first to keep that index in range, and also
  // means a key is not below itself.
  return path.size() > key.size() + 1 && path[key.size()] == '\\' && rt::equalsNoCase(path.substr(0, key.size()), key);
}

// The pointer leads into the hive's vector, so adding or erasing keys makes it invalid.
Key* findKey(Hive& hive, const std::string& key) {
  for (Key& k : hive)
    if (rt::equalsNoCase(k.path, key)) return &k;
  return nullptr;
}

Key& makeKey(Hive& hive, const std::string& key) {
  if (Key* k = findKey(hive, key)) return *k;
  auto slash = key.rfind('\\');
  // Creates missing ancestors first: "A\B\C" in an empty hive adds "A", "A\B", then "A\B\C".
  // Without them subKeys, which looks one level down, would not show the way to the new key. The
  // recursive result is not kept, because the push_back below may move the vector's elements.
  if (slash != std::string::npos) makeKey(hive, key.substr(0, slash));
  hive.push_back(Key{key, {}});
  return hive.back();
}

Value* findValue(Key& key, const std::string& name) {
  for (Value& v : key.values)
    if (rt::equalsNoCase(v.name, name)) return &v;
  return nullptr;
}

Hive load(const std::string& path) { return parse(readFileShared(path)); }

// Runs `change` on the hive under an exclusive lock and writes it back when it
// reports a change.
bool modify(const std::string& path, const std::function<bool(Hive&)>& change) {
  std::string folder = parentFolder(path);
  // On a first write the store's folder may not exist yet, so it is made before the file is opened
  // for rewriting.
  if (!folder.empty() && !folderExists(folder)) createFolders(folder, true);
  bool changed = false;
  rewriteFileLocked(path, [&](const std::string& old) -> std::optional<std::string> {
    // The hive is parsed from the text handed over under the lock, not from an earlier load, so
    // changes by another writer are kept.
    Hive hive = parse(old);
    changed = change(hive);
    if (!changed) return std::nullopt;
    return serialise(hive);
  });
  return changed;
}

std::string rootFile(const char* variable, const std::string& testName, const std::function<std::string()>& fallback) {
  // A variable set to an empty text counts as unset. The order matters: the store's own variable
  // wins over the test root, and the fallback runs only when neither is set.
  if (const char* v = std::getenv(variable); v && *v) return v;
  if (const char* t = std::getenv("QOR_TEST_ROOT"); t && *t) return joinPath(privateRoot(), testName);
  return fallback();
}

}  // namespace

RegistryStore RegistryStore::machine() {
  return RegistryStore(rootFile("QOR_REGISTRY_MACHINE", "machine.reg", [] { return std::string("/etc/qor/machine.reg"); }));
}

RegistryStore RegistryStore::user() {
  return RegistryStore(rootFile("QOR_REGISTRY_USER", "user.reg", [] { return joinPath(configFolder(), "user.reg"); }));
}

bool RegistryStore::keyExists(const std::string& key) const {
  Hive hive = load(path_);
  return findKey(hive, normalKey(key)) != nullptr;
}

std::optional<std::string> RegistryStore::getString(const std::string& key, const std::string& name) const {
  Hive hive = load(path_);
  Key* k = findKey(hive, normalKey(key));
  Value* v = k ? findValue(*k, name) : nullptr;
  if (!v) return std::nullopt;
  // A number is given as decimal text, so a stored 42 reads as "42". getDword does not convert the
  // other way: a string value "42" gives none there.
  return v->isDword ? std::to_string(v->dword) : v->text;
}

std::optional<uint32_t> RegistryStore::getDword(const std::string& key, const std::string& name) const {
  Hive hive = load(path_);
  Key* k = findKey(hive, normalKey(key));
  Value* v = k ? findValue(*k, name) : nullptr;
  if (!v || !v->isDword) return std::nullopt;
  return v->dword;
}

std::vector<std::string> RegistryStore::valueNames(const std::string& key) const {
  std::vector<std::string> names;
  Hive hive = load(path_);
  // A missing key and a key without values both give an empty list.
  if (Key* k = findKey(hive, normalKey(key)))
    for (const Value& v : k->values) names.push_back(v.name);
  return names;
}

std::vector<std::string> RegistryStore::subKeys(const std::string& key) const {
  std::vector<std::string> names;
  std::string k = normalKey(key);
  for (const Key& each : load(path_)) {
    // Direct children only. With k "Software", "Software\Maker" has no separator from position 9
    // on and gives "Maker", while "Software\Maker\Product" has one at 14 and is passed over.
    if (k.empty() ? each.path.find('\\') == std::string::npos
                  : isBelow(each.path, k) && each.path.find('\\', k.size() + 1) == std::string::npos)
      names.push_back(k.empty() ? each.path : each.path.substr(k.size() + 1));
  }
  return names;
}

void RegistryStore::createKey(const std::string& key) {
  std::string k = normalKey(key);
  if (k.empty()) rt::raise(rt::err::InvalidCall);
  modify(path_, [&](Hive& hive) {
    // Returning false for an existing key leaves the file unwritten.
    if (findKey(hive, k)) return false;
    makeKey(hive, k);
    return true;
  });
}

namespace {
// Writes one value, replacing any value of that name (its type too).
void store(const std::string& path, const std::string& key, Value value) {
  std::string k = normalKey(key);
  if (k.empty()) rt::raise(rt::err::InvalidCall);
  modify(path, [&](Hive& hive) {
    // The reference stays valid because only this key's values change after makeKey, not the list
    // of keys.
    Key& target = makeKey(hive, k);
    if (Value* v = findValue(target, value.name)) {
      // Must come before the move, which overwrites the old value together with its name.
      value.name = v->name;  // the name keeps its first spelling
      *v = std::move(value);
    } else {
      target.values.push_back(std::move(value));
    }
    return true;
  });
}
}  // namespace

void RegistryStore::setString(const std::string& key, const std::string& name, const std::string& value) {
  store(path_, key, Value{name, false, value, 0});
}

void RegistryStore::setDword(const std::string& key, const std::string& name, uint32_t value) {
  store(path_, key, Value{name, true, {}, value});
}

// False when the key or the value is missing, and the file is then not rewritten. The key itself
// stays even when its last value goes.
bool RegistryStore::deleteValue(const std::string& key, const std::string& name) {
  std::string k = normalKey(key);
  return modify(path_, [&](Hive& hive) {
    Key* target = findKey(hive, k);
    if (!target) return false;
    auto& vs = target->values;
    for (auto it = vs.begin(); it != vs.end(); ++it)
      if (rt::equalsNoCase(it->name, name)) {
        vs.erase(it);
        // Leaves at once, since the erase has made the loop's iterator invalid.
        return true;
      }
    return false;
  });
}

bool RegistryStore::deleteKey(const std::string& key) {
  std::string k = normalKey(key);
  if (k.empty()) rt::raise(rt::err::InvalidCall);
  return modify(path_, [&](Hive& hive) {
    size_t before = hive.size();
    // Descendants are separate entries in the flat list, so they must be removed along with the
    // key or they would remain without a parent.
    std::erase_if(hive, [&](const Key& each) { return rt::equalsNoCase(each.path, k) || isBelow(each.path, k); });
    return hive.size() != before;
  });
}

}  // namespace sys
