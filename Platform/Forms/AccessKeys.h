// Access keys: the letter after "&" in a caption ("&Name"; "&&" is a plain "&").
// Alt with that letter on a form acts on the control as the original runtime does.
#pragma once

#include <cstdint>
#include <string>

namespace forms {

// The key code (upper-case letter or digit) a caption marks with "&", 0 for none.
int16_t accessKeyOf(const std::string& caption);

}  // namespace forms
