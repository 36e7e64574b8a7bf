/*
 * Translates the back end's error numbers into string ids by searching a fixed table from top to
 * bottom.
 */
#include "Common/QORPDFLib/PdfBackErrors.h"

#include <utility>

namespace pdfserv::back {

int32_t backEndTextId(int32_t c) {
  // The ids cannot be calculated from the codes: kBase + 0x0F has 1015, but kBase + 0x16 has 1014.
  // A new code therefore needs its own row.
  static constexpr std::pair<int32_t, int32_t> kTable[] = {
      {-10001, 998},
      {kBase + 0x00, 999},
      {kBase + 0x01, 1000},
      {kBase + 0x02, 1001},
      {kBase + 0x03, 1002},
      {kBase + 0x04, 1003},
      {kBase + 0x05, 1004},
      {kBase + 0x06, 1005},
      {kBase + 0x07, 1006},
      {kBase + 0x08, 1007},
      {kBase + 0x09, 1008},
      {kBase + 0x0A, 1009},
      {kBase + 0x0B, 1010},
      {kBase + 0x0C, 1011},
      {kBase + 0x0D, 1012},
      {kBase + 0x0E, 1013},
      {kBase + 0x0F, 1015},
      {kBase + 0x10, 1016},
      {kBase + 0x11, 1017},
      {kBase + 0x14, 1023},
      {kBase + 0x15, 1024},
      {kBase + 0x16, 1014},
      {kBase + 0x17, 1027},
      {kBase + 0x18, 1028},
      {kBase + 0x19, 1029},
      {kBase + 0x1A, 1020},
      {kBase + 0x1B, 1026},
      {kBase + 0x1C, 1030},
      {code::StitchMissing, 1022},
      {code::DiskSpace, 1025},
  };
  for (const auto& [number, id] : kTable)
    if (number == c) return id;
  // Callers must treat 0 as "no text", for example for HubJobFailed, which has no row.
  return 0;
}

}  // namespace pdfserv::back
