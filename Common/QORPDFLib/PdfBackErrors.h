// The back end's error codes. Most are the automation error base + 512 + n and
// overlap the settings' codes (a number means something only with its source);
// a few are plain numbers. The conversion server's own result codes pass through
// unchanged.
#pragma once

#include <cstdint>

namespace pdfserv::back {

inline constexpr int32_t kBase = static_cast<int32_t>(0x80040200u);

// The conversion server's result for success; every other result is a failure.
inline constexpr int32_t QOR_ERR_DRUMETH_SUCCESS = -100;

namespace code {
inline constexpr int32_t StitchToolkitLoad = kBase + 0x01;   // merge answer 1
inline constexpr int32_t PartFilesMissing = kBase + 0x02;    // a part file to merge is missing
inline constexpr int32_t StitchFile1 = kBase + 0x03;         // merge answer 3
inline constexpr int32_t StitchFile2 = kBase + 0x04;         // merge answer 4
inline constexpr int32_t SemaphorePresent = kBase + 0x06;    // "sema4" refuses the merge
inline constexpr int32_t StitchGeneral = kBase + 0x08;       // merge answer 8
inline constexpr int32_t StitchInit = kBase + 0x09;          // merge answer 9
inline constexpr int32_t StitchUnknown = kBase + 0x0D;       // any other merge answer
inline constexpr int32_t CombineInProgress = kBase + 0x0E;
inline constexpr int32_t ServerNotCreated = kBase + 0x0F;
inline constexpr int32_t DocInProgress = kBase + 0x10;
inline constexpr int32_t WorkingDirectory = kBase + 0x14;    // wraps every failure of the creation
inline constexpr int32_t NoImages = kBase + 0x15;
inline constexpr int32_t NoTempFolder = kBase + 0x17;
inline constexpr int32_t NoWorkingFolder = kBase + 0x18;
inline constexpr int32_t NotUnderTemp = kBase + 0x19;
inline constexpr int32_t ServerNotInstalled = kBase + 0x1A;
inline constexpr int32_t NoSystemFolder = kBase + 0x1B;
inline constexpr int32_t PartFileExists = kBase + 0x1C;
// Every failing end of a wait for a hub job (the description carries the detail).
inline constexpr int32_t HubJobFailed = kBase + 0x1D;
// Plain numbers.
inline constexpr int32_t AnswerMissing = 1010;   // the merge program wrote no answer
inline constexpr int32_t StitchMissing = 1508;   // the merge program is not installed
inline constexpr int32_t DiskSpace = 1509;       // not enough free space for the conversion
}  // namespace code

// The string id of a code of the table, 0 for any other number.
int32_t backEndTextId(int32_t code);

}  // namespace pdfserv::back
