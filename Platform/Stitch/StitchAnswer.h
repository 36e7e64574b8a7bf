// The answer line of the merge protocol: two comma-separated fields, a note and
// the numeric result (StitchProtocol.h), then CR LF, in the ANSI code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Stitch/StitchProtocol.h"

namespace stitch {

// The answer file's bytes: the note in double quotes (a double quote in it
// becomes an apostrophe, so the field stays one field), a comma, the result.
std::string encodeAnswer(StitchResult result, std::string_view note);

// The result that an answer file's bytes give, read as a comma-separated line is
// read: a field ends at a comma or a line end, blanks before it are skipped and
// blanks after an unquoted field dropped; a field in double quotes ends at the
// closing quote and may hold commas. The first field is skipped; the result is
// the leading number of the second (empty or non-numeric: 0; 6 when it does not
// fit 32 bits). None when the bytes hold no second field, which a reader of the
// original meets as reading past the end of the file.
std::optional<int32_t> answerResult(std::string_view content);

}  // namespace stitch
