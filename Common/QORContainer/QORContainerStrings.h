// The frame's string table: captions, messages and error texts by numeric id.
#pragma once

#include <cstdint>

#include "Platform/Runtime/StringTable.h"

namespace qorcntnr {

namespace text {
inline constexpr int32_t BatchClassLabel = 1000, DocClassLabel = 1001, OK = 1009, Cancel = 1010, Apply = 1011,
                         Help = 1012, NewScriptName = 1021, LegalNotice = 1022, ReleaseScriptNameLabel = 1023;
inline constexpr int32_t InitNotCalled = 10001, NoTabControl = 10002;
}  // namespace text

const rt::StringTable& strings();

// The text of one of the frame's error numbers; "" for any other number.
std::string GetErrorText(int32_t number);

}  // namespace qorcntnr
