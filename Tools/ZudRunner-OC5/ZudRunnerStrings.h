// The texts of the capture-database wrapper by string id, as the runner's string
// table holds them.
#pragma once

#include <cstdint>
#include <string>

namespace zud {

namespace text {
inline constexpr int32_t ErrorOccurred = 11;
inline constexpr int32_t BatchDeleted = 18;
inline constexpr int32_t BatchDefPublished = 19;
inline constexpr int32_t BatchDef = 20;
inline constexpr int32_t BatchInfo = 21;
inline constexpr int32_t ChangeBatch = 28;
inline constexpr int32_t ChangingBatchState = 30;
inline constexpr int32_t ClosingScript = 31;
inline constexpr int32_t UpgradeFailed = 32;
inline constexpr int32_t ControllerSetupFailed = 33;
inline constexpr int32_t NoSetupToChange = 34;
inline constexpr int32_t CouldNotPublish = 35;
inline constexpr int32_t DeletingBatch = 37;
inline constexpr int32_t FindingBatchDef = 38;
inline constexpr int32_t FindingDocDef = 39;
inline constexpr int32_t DocumentNumber = 41;
inline constexpr int32_t DocumentDef = 42;
inline constexpr int32_t CouldNotLockBatch = 45;
inline constexpr int32_t ExecutingUpgrade = 46;
inline constexpr int32_t FindingActiveBatch = 47;
inline constexpr int32_t GettingDocument = 49;
inline constexpr int32_t InProgress = 56;
inline constexpr int32_t LoggingIn = 61;
inline constexpr int32_t MovingBatch = 63;
inline constexpr int32_t OpeningAdmin = 65;
inline constexpr int32_t OpeningScript = 66;
inline constexpr int32_t Page = 67;
inline constexpr int32_t PublishBatchDef = 71;
inline constexpr int32_t Ready = 72;
inline constexpr int32_t RunningScript = 76;
inline constexpr int32_t RunningUI = 77;
inline constexpr int32_t Suspended = 81;
inline constexpr int32_t UnlockingBatch = 83;
inline constexpr int32_t AddedToDocument = 10;
inline constexpr int32_t Added = 9;
}  // namespace text

// The text of a string id (326 when the table has none).
const std::string& loadText(int32_t id);

}  // namespace zud
