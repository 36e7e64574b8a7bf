/*
 * Builds the fixed-width request line and takes it apart again. Writing checks all three fields,
 * then pads or cuts them, and converts the finished line to ANSI last. Reading converts first and
 * slices after, so both directions measure the fields in characters.
 */
#include "Platform/Stitch/StitchRequest.h"

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/Stitch/StitchProtocol.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace stitch {

namespace {

// `text` brought to `width` characters: cut on the right or padded with blanks.
std::string fitted(std::string_view text, int32_t width) {
  int32_t length = rt::len(text);
  if (length >= width) return rt::left(text, width);
  return std::string(text) + rt::space(width - length);
}

void refuseLineBreaks(std::string_view text) {
  // The explicit length 3 keeps the NUL in the searched set; a view made from the literal alone
  // would stop before it.
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) rt::raise(rt::err::InvalidCall);
}

}  // namespace

std::string requestLine(std::string_view first, std::string_view second, std::string_view folder) {
  refuseLineBreaks(first);
  refuseLineBreaks(second);
  refuseLineBreaks(folder);
  return fitted(first, kFileNameWidth) + fitted(second, kFileNameWidth) + fitted(folder, kFolderWidth);
}

std::string encodeRequest(std::string_view first, std::string_view second, std::string_view folder) {
  return rt::toAnsi(requestLine(first, second, folder)) + "\r\n";
}

void writeRequest(const std::string& directory, std::string_view first, std::string_view second,
                  std::string_view folder) {
  sys::writeFile(sys::joinPath(directory, kRequestFile), encodeRequest(first, second, folder));
}

std::optional<StitchRequest> parseRequest(std::string_view content) {
  // Without a line end the search gives npos, and substr then takes the whole content.
  std::string_view line = content.substr(0, content.find_first_of("\r\n"));
  std::string text = rt::fromAnsi(line);
  // Only the 24 characters of the two names are required; the folder may be short. Positions count
  // from 1, so the fields start at 1, 13 and 25.
  if (rt::len(text) < 2 * kFileNameWidth) return std::nullopt;
  StitchRequest request{rt::rtrim(rt::mid(text, 1, kFileNameWidth)),
                        rt::rtrim(rt::mid(text, kFileNameWidth + 1, kFileNameWidth)),
                        rt::rtrim(rt::mid(text, 2 * kFileNameWidth + 1, kFolderWidth))};
  // The names end up in paths: each must be one plain name inside the folder.
  if (!sys::isPlainName(request.first) || !sys::isPlainName(request.second)) return std::nullopt;
  return request;
}

}  // namespace stitch
