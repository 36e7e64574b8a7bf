// A quick check that a strip of fax data codes its rows whole, without drawing
// them: the reader keeps Group 4 and one-dimensional Group 3 data as it stands
// for the PDF and only has to know that a PDF reader will not find it broken.
// Decoding every row to pixels to learn that costs far more than the walk over
// the code words that this check makes, keeping only where the colour changes.
#pragma once

#include <cstdint>
#include <string_view>

namespace img {

// Group 4 (two-dimensional, each row coded against the one above, the strip's
// first against a white row) or one-dimensional Group 3 (each row a run-length
// coded line after its end-of-line mark, with any fill bits before the mark).
enum class FaxCoding { Group4, Group3OneD };

// True when `data` (bits most significant first) codes exactly `rows` rows of
// exactly `width` pixels: every code word a code, every row ending at the width,
// the last code word within the data. What follows the last row is not read.
// False when the check cannot say the rows are whole: damage (a code that is no
// code, data ending before its rows, a row coding more or fewer pixels), and the
// rare forms a sound coder does not write (uncompressed mode, a pass to the row's
// end, an empty run inside a row, a Group 3 row without its end-of-line mark).
// The caller then decodes the rows with libtiff, which gives the verdict and
// names the damage in its own words.
bool faxRowsAreWhole(std::string_view data, FaxCoding coding, uint32_t width, uint32_t rows);

}  // namespace img
