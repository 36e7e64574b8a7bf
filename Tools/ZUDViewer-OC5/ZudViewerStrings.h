// The release-setup editor's texts by string id, as its string table holds them.
#pragma once

#include <cstdint>
#include <string>

namespace zudviewer {

namespace ids {
inline constexpr int32_t QuitQuestion = 12;
inline constexpr int32_t MenuExit = 98;
inline constexpr int32_t MenuFile = 99;
inline constexpr int32_t Add = 104;
inline constexpr int32_t Apply = 105;
inline constexpr int32_t ApplyComplete = 106;
inline constexpr int32_t AutoPublish = 107;
inline constexpr int32_t BatchLabel = 109;
inline constexpr int32_t BatchDefDescription = 110;
inline constexpr int32_t BatchDefName = 111;
inline constexpr int32_t BatchFields = 112;
inline constexpr int32_t BatchVariableNames = 113;
inline constexpr int32_t Cancel = 114;
inline constexpr int32_t ProgramTitle = 115;
inline constexpr int32_t ConnectString = 120;
inline constexpr int32_t CustomProperties = 121;
inline constexpr int32_t Delete = 122;
inline constexpr int32_t DocClassName = 123;
inline constexpr int32_t DocumentLabel = 125;
inline constexpr int32_t NewDestinationPrompt = 126;
inline constexpr int32_t Exit = 127;
inline constexpr int32_t ImageFilePath = 130;
inline constexpr int32_t ImageType = 131;
inline constexpr int32_t IndexFields = 134;
inline constexpr int32_t Key = 136;
inline constexpr int32_t Links = 137;
inline constexpr int32_t New = 140;
inline constexpr int32_t NewCustomProperty = 141;
inline constexpr int32_t NothingToDelete = 142;
inline constexpr int32_t Password = 143;
inline constexpr int32_t Revert = 148;
inline constexpr int32_t SkipFirstPage = 151;
inline constexpr int32_t StandardProperties = 152;
inline constexpr int32_t StartingApply = 153;
inline constexpr int32_t StartingPublish = 154;
inline constexpr int32_t StorageType = 155;
inline constexpr int32_t TableName = 156;
inline constexpr int32_t TextFilePath = 157;
inline constexpr int32_t UserName = 160;
inline constexpr int32_t Value = 161;
inline constexpr int32_t UnsavedExit = 162;
inline constexpr int32_t UnsavedApply = 163;
inline constexpr int32_t NoBatchClasses = 164;
inline constexpr int32_t ReleaseLabel = 166;
inline constexpr int32_t AllowNonImage = 167;
inline constexpr int32_t ReleaseVersion = 168;
inline constexpr int32_t SetupVersion = 169;
// Texts of this build beyond the original table.
inline constexpr int32_t DuplicateKey = 170;
inline constexpr int32_t DatabaseMissing = 171;
inline constexpr int32_t LoginCancelled = 172;
inline constexpr int32_t CannotStart = 173;
inline constexpr int32_t StorageTypeNotNumber = 174;
}  // namespace ids

// The text of a string id (326 when the table has none).
const std::string& loadText(int32_t id);

// The program's title ("ZUDViewer") and its file description ("ZUDViewer-OC5").
inline constexpr const char* kProgramTitle = "ZUDViewer";
inline constexpr const char* kFileDescription = "ZUDViewer-OC5";

}  // namespace zudviewer
