#include "Platform/System/Profile.h"

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace sys {

namespace {

// The original trims blanks and tabs around names and values.
std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// A section or key name as the file holds it: without the blanks around it and
// through the file's ANSI code page, so that a character the code page lacks is
// the "?" that was written for it, and the name is found again.
std::string storedName(const std::string& name) { return rt::fromAnsi(rt::toAnsi(trimmed(name))); }

// One profile file as lines of UTF-8 text, with the line ending it uses.
struct Document {
  std::vector<std::string> lines;
  bool crlf = false;
};

Document parse(const std::string& bytes) {
  Document doc;
  std::string text = rt::fromAnsi(bytes);
  doc.crlf = text.find("\r\n") != std::string::npos;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    doc.lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return doc;
}

std::string serialise(const Document& doc) {
  std::string text;
  for (const std::string& line : doc.lines) text += line + (doc.crlf ? "\r\n" : "\n");
  return rt::toAnsi(text);
}

// The name of a "[section]" line (text up to "]", or to the end when it lacks one).
std::optional<std::string> sectionOf(const std::string& line) {
  std::string t = trimmed(line);
  if (t.empty() || t[0] != '[') return std::nullopt;
  size_t close = t.find(']');
  return trimmed(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

struct KeyLine {
  std::string key;
  std::optional<std::string> value;  // none for a line without "="
};

std::optional<KeyLine> keyOf(const std::string& line) {
  std::string t = trimmed(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return KeyLine{t, std::nullopt};
  return KeyLine{trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1))};
}

constexpr size_t npos = std::string::npos;

size_t findSection(const Document& doc, const std::string& section) {
  const std::string wanted = storedName(section);
  for (size_t i = 0; i < doc.lines.size(); ++i)
    if (auto name = sectionOf(doc.lines[i]); name && rt::equalsNoCase(*name, wanted)) return i;
  return npos;
}

// One past the last line of the section whose header is at `header`.
size_t sectionEnd(const Document& doc, size_t header) {
  size_t i = header + 1;
  while (i < doc.lines.size() && !sectionOf(doc.lines[i])) ++i;
  return i;
}

size_t findKey(const Document& doc, size_t header, const std::string& key) {
  const std::string wanted = storedName(key);
  for (size_t i = header + 1, end = sectionEnd(doc, header); i < end; ++i)
    if (auto k = keyOf(doc.lines[i]); k && rt::equalsNoCase(k->key, wanted)) return i;
  return npos;
}

Document load(const std::string& path) { return parse(readFileShared(path)); }

// The value a key holds: none when the key or its "=" is missing. A value in
// matching quotes loses them.
std::optional<std::string> lookupIn(const Document& doc, const std::string& section, const std::string& key) {
  size_t header = findSection(doc, section);
  if (header == npos) return std::nullopt;
  size_t at = findKey(doc, header, key);
  if (at == npos) return std::nullopt;
  std::optional<std::string> value = keyOf(doc.lines[at])->value;
  if (value && value->size() >= 2 && ((*value)[0] == '"' || (*value)[0] == '\'') && value->back() == (*value)[0])
    *value = value->substr(1, value->size() - 2);
  return value;
}

std::optional<std::string> lookup(const std::string& section, const std::string& key, const std::string& file) {
  try {
    return lookupIn(load(profilePath(file)), section, key);
  } catch (const rt::Error&) {
    return std::nullopt;  // reads report failure as the default
  }
}

bool hasLineBreak(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool safeToWrite(const std::string& section, const std::optional<std::string>& key,
                 const std::optional<std::string>& value) {
  if (hasLineBreak(section) || section.find(']') != std::string::npos) return false;
  if (key) {
    std::string k = trimmed(*key);
    if (hasLineBreak(*key) || k.empty() || k.find('=') != std::string::npos || k[0] == '[' || k[0] == ';')
      return false;
  }
  return !value || !hasLineBreak(*value);
}

// Applies the write to the document; false when there is nothing to change.
bool edit(Document& doc, const std::string& section, const std::optional<std::string>& key,
          const std::optional<std::string>& value) {
  size_t header = findSection(doc, section);
  if (!key) {  // delete the section
    if (header == npos) return false;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(header),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd(doc, header)));
    return true;
  }
  size_t at = header == npos ? npos : findKey(doc, header, *key);
  if (!value) {  // delete the key
    if (at == npos) return false;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  if (at != npos) {  // replace, keeping the key as it was spelt
    doc.lines[at] = keyOf(doc.lines[at])->key + "=" + *value;
    return true;
  }
  std::string line = storedName(*key) + "=" + *value;
  if (header == npos) {
    if (!doc.lines.empty() && !trimmed(doc.lines.back()).empty()) doc.lines.emplace_back();
    doc.lines.push_back("[" + storedName(section) + "]");
    doc.lines.push_back(line);
    return true;
  }
  // After the section's last line that is not blank.
  size_t insert = sectionEnd(doc, header);
  while (insert > header + 1 && trimmed(doc.lines[insert - 1]).empty()) --insert;
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insert), line);
  return true;
}

}  // namespace

std::string mainSettingsFile() { return joinPath(configFolder(), "win.ini"); }

std::string profilePath(const std::string& file) {
  if (file.empty()) return mainSettingsFile();
  return resolvePath(file.find('/') == std::string::npos ? joinPath(configFolder(), file) : file);
}

int32_t getProfileInt(const std::string& section, const std::string& key, int32_t def, const std::string& file) {
  // The original reads the text into a buffer of 30 characters first.
  std::string text = getProfileString(section, key, "", 30, file);
  if (text.empty()) return def;
  size_t i = 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  uint32_t n = 0;  // wraps as the original's 32-bit reading does
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10u + static_cast<uint32_t>(text[i] - '0');
  if (negative) n = 0u - n;
  return static_cast<int32_t>(n);
}

std::string getProfileString(const std::string& section, const std::string& key, const std::string& def,
                             int32_t bufferSize, const std::string& file) {
  if (bufferSize < 1) return {};
  std::optional<std::string> value = lookup(section, key, file);
  std::string text = value ? *value : def.substr(0, def.find_last_not_of(' ') + 1);
  return rt::left(text, bufferSize - 1);
}

bool writeProfileString(const std::string& section, const std::optional<std::string>& key,
                        const std::optional<std::string>& value, const std::string& file) {
  if (!safeToWrite(section, key, value)) return false;
  std::string path;
  try {
    path = profilePath(file);
  } catch (const rt::Error&) {
    return false;
  }
  // Read, edit and write back under one exclusive lock, so that two writers
  // never lose each other's keys.
  try {
    rewriteFileLocked(path, [&](const std::string& old) -> std::optional<std::string> {
      Document doc = parse(old);
      if (!edit(doc, section, key, value)) return std::nullopt;
      return serialise(doc);
    });
  } catch (const rt::Error&) {
    return false;
  }
  return true;
}

std::vector<std::string> profileSections(const std::string& file) {
  std::vector<std::string> names;
  for (const std::string& line : load(profilePath(file)).lines)
    if (auto name = sectionOf(line)) names.push_back(*name);
  return names;
}

std::vector<std::string> profileKeys(const std::string& section, const std::string& file) {
  std::vector<std::string> keys;
  Document doc = load(profilePath(file));
  size_t header = findSection(doc, section);
  if (header == npos) return keys;
  for (size_t i = header + 1, end = sectionEnd(doc, header); i < end; ++i)
    if (auto k = keyOf(doc.lines[i])) keys.push_back(k->key);
  return keys;
}

std::optional<std::string> profileValueIn(const std::string& bytes, const std::string& section, const std::string& key) {
  return lookupIn(parse(bytes), section, key);
}

}  // namespace sys
