// Path rules of the pack, as text (nothing here touches the disk).
//
// The separator is "/". A path that begins with "/" is absolute; one that begins
// with two separators is a network path ("//server/share/..."), whose root is the
// share. Wildcards follow the original's listing rules, without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace sys {

// `folder` and `name` joined by one "/" (none added when `folder` is empty or
// already ends with "/").
std::string joinPath(std::string_view folder, std::string_view name);

// The text before the last "/" ("/" for "/name"); empty when there is none.
std::string parentFolder(std::string_view path);
// The text after the last "/" (the whole text when there is none).
std::string fileNameOf(std::string_view path);
// The extension of the file name with its point (".txt"), or empty.
std::string extensionOf(std::string_view path);

bool isAbsolute(std::string_view path);
bool isNetworkPath(std::string_view path);

// "." and ".." resolved, repeated and trailing separators removed, without
// looking at the disk; a network path keeps its two leading separators.
std::string lexicallyNormal(std::string_view path);

// True for a path that names a whole tree: the root "/" (also spelt "//", "/.",
// "/a/.."), a network server "//server" or a share root "//server/share".
bool isRootOrShareRoot(std::string_view path);

// True when `name` can stand as one plain component of a path: not empty, not
// "." or "..", without "/" and NUL. A name from outside must pass this before it
// is put into a path.
bool isPlainName(std::string_view name);

// Wildcard match without regard to letter case: "*" any run of characters, "?"
// one character. "*.*" matches every name, with or without a point, as the
// original's listings do.
bool matchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace sys
