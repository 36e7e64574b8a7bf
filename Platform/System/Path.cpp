/*
 * Splits, joins, normalises and matches paths purely as text, each function working only on its
 * arguments. lexicallyNormal does the main work: it cuts the path into parts, resolves them on a
 * stack and joins them again. isRootOrShareRoot relies on that normal form, so different spellings
 * of a root compare alike. matchesWildcard folds case and decodes to code points before matchFrom
 * does the matching.
 */
#include "Platform/System/Path.h"

#include <vector>

#include "Platform/Runtime/Text.h"

namespace sys {

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // A leading "/" in the name is not dropped: "/a" and "/b" give "/a//b".
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string parentFolder(std::string_view path) {
  auto pos = path.rfind('/');
  if (pos == std::string_view::npos) return {};
  // Cutting at position 0 would leave an empty text, which callers read as "no parent".
  if (pos == 0) return "/";
  return std::string(path.substr(0, pos));
}

std::string fileNameOf(std::string_view path) {
  auto pos = path.rfind('/');
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string extensionOf(std::string_view path) {
  // Taking the file name first keeps a point in a folder name out of the search: "a.d/file" has no
  // extension.
  std::string name = fileNameOf(path);
  auto pos = name.rfind('.');
  return pos == std::string::npos ? std::string() : name.substr(pos);
}

bool isAbsolute(std::string_view path) { return !path.empty() && path[0] == '/'; }

bool isNetworkPath(std::string_view path) { return path.size() >= 2 && path[0] == '/' && path[1] == '/'; }

std::string lexicallyNormal(std::string_view path) {
  const bool absolute = isAbsolute(path);
  // A network path keeps its server and share as the two first parts, which
  // ".." cannot climb above.
  const bool network = isNetworkPath(path) && !(path.size() > 2 && path[2] == '/');
  std::vector<std::string> parts;
  // Number of leading parts ".." may not remove: it grows to 2 as the server and share of a
  // network path are stored, and stays 0 otherwise.
  size_t floor = 0;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    std::string_view part = path.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.size() > floor) {
        // A ".." already kept cannot be cancelled by another, so relative climbs pile up:
        // "a/../../b" becomes "../b", while "//srv/share/../x" stays at "//srv/share/x".
        if (parts.back() != "..") {
          parts.pop_back();
          continue;
        }
      } else if (absolute) {
        continue;  // ".." of the root (or of a share) is itself
      }
    }
    parts.emplace_back(part);
    if (network && parts.size() <= 2) floor = parts.size();
  }
  std::string out = network ? "//" : absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // An empty path, or one that cancels out such as "a/..", becomes "." rather than an empty text.
  if (out.empty()) out = ".";
  return out;
}

bool isRootOrShareRoot(std::string_view path) {
  if (!isAbsolute(path)) return false;
  std::string normal = lexicallyNormal(path);
  if (normal == "/" || normal == "//") return true;
  if (!isNetworkPath(normal)) return false;
  // "//server" or "//server/share": at most one separator after the leading two.
  return normal.find('/', 2) == std::string::npos || normal.find('/', normal.find('/', 2) + 1) == std::string::npos;
}

bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

namespace {
bool matchFrom(const std::u32string& p, size_t pi, const std::u32string& n, size_t ni) {
  // Iterative glob with one backtrack point: linear enough for file names.
  size_t starP = std::u32string::npos, starN = 0;
  while (ni < n.size()) {
    // On a mismatch after a star, matching resumes just behind the star with one more character
    // given to it. For "*ab" and "aab", "b" fails against the second "a", the star takes the first
    // "a", and the rest then matches.
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::u32string::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}
}  // namespace

bool matchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Code points rather than bytes, so that "?" takes one whole non-ASCII character.
  std::u32string p = rt::codePoints(rt::lcase(pattern));
  std::u32string n = rt::codePoints(rt::lcase(name));
  // A pattern ending in ".*" also matches a name without any point ("a.*" finds "a").
  if (p.size() >= 2 && p[p.size() - 2] == U'.' && p.back() == U'*' && n.find(U'.') == std::u32string::npos &&
      matchFrom(p.substr(0, p.size() - 2), 0, n, 0))
    return true;
  return matchFrom(p, 0, n, 0);
}

}  // namespace sys
