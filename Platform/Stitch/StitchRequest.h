// The request line of the merge protocol: the first file name in 12 characters,
// the second in 12, the folder in 150 (each padded with blanks or cut on the
// right), then CR LF, in the ANSI code page: 174 characters in all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stitch {

struct StitchRequest {
  std::string first;   // file name of the first part, which receives the merge
  std::string second;  // file name of the part appended to it
  std::string folder;  // the folder as the back end wrote it (informative)
};

// The line of a request as UTF-8, exactly 174 characters, without its line end.
// Widths count characters, not bytes. A name or folder holding a line end or NUL
// raises 5: it could not stand in one line.
std::string requestLine(std::string_view first, std::string_view second, std::string_view folder);

// The request file's bytes: the line in the ANSI code page, then CR LF.
std::string encodeRequest(std::string_view first, std::string_view second, std::string_view folder);

// Creates or overwrites the request file in `directory`. File errors raise the
// file layer's numbers.
void writeRequest(const std::string& directory, std::string_view first, std::string_view second,
                  std::string_view folder);

// Reads a request file's bytes (ANSI); trailing blanks of each field are dropped.
// None when the line is shorter than the two name fields or a name is not one
// plain file name (empty, a path, "." or "..").
std::optional<StitchRequest> parseRequest(std::string_view content);

}  // namespace stitch
