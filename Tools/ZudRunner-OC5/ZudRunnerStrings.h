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

// The texts of the runner's windows: the tree control, its dialogs, the main window
// and the splash screen.
namespace ui {
inline constexpr int32_t NumDocs = 2, NumImages = 3, MenuFile = 4, MenuHelp = 5, Copyright = 6, MenuAbout = 7;
inline constexpr int32_t ActualError = 8, QuitQuestion = 12, CachingWarning = 13, AutoPublishItem = 14;
inline constexpr int32_t AutoMoveCaption = 15, KeyAutoMove = 16, KeyAutoPublish = 17;
inline constexpr int32_t ChangeQuestion = 22, UpgradeQuestion = 23, CannotCreateBatch = 24, Cancel = 25;
inline constexpr int32_t ProgramTitle = 26, ChangeAborted = 27, ChangeItem = 29, DeleteItem = 36;
inline constexpr int32_t DocumentMenu = 40, KeyDocumentCount = 43, MenuExit = 44, FormMenu = 48;
inline constexpr int32_t ImageDirCaption = 51, KeyImagesPath = 52, ImportSection = 53, ImportCaption = 54;
inline constexpr int32_t ImportItem = 55, KeepItem = 57, KeyKeepReleased = 58, CompanyName = 59;
inline constexpr int32_t SuspendItem = 62, ScriptNameCaption = 64, KeyPageCount = 68, PickScriptCaption = 69;
inline constexpr int32_t PublishItem = 70, MenuRefresh = 73, ReleaseItem = 74, ReleaseAborted = 75;
inline constexpr int32_t ScriptMenu = 78, InProgressLog = 79, SetupItem = 80, InProgressQuestion = 82;
inline constexpr int32_t UpgradeAborted = 84, UpgradeItem = 85, VersionLabel = 86;
inline constexpr int32_t PropDocumentDefNodes = 87, PropDocumentNodes = 88, PropFormDefNodes = 89;
inline constexpr int32_t PropLog = 90, PropOutOfDateNodes = 91, PropScriptNodes = 92, PlatformLabel = 93;
inline constexpr int32_t NothingToShow = 94, NeedDocAndImage = 95, NeedImageDir = 96;
// Texts of this runner's own: a count too large, the question before deleting a
// batch, an upgrade with no matching script, a batch locked while the tree builds.
// "%1" stands for the batch or script name.
inline constexpr int32_t CountTooLarge = 97, DeleteQuestion = 98, NoScriptToUpgrade = 99, BatchLocked = 100;
}  // namespace ui

// The text of a string id (326 when the table has none).
const std::string& loadText(int32_t id);

}  // namespace zud
