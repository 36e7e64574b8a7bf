// What the runner's windows share: the program's identity (file description and
// version), the error box every event procedure reports its failure in, and the
// files installed with the program (node pictures, the sample pages).
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Object.h"

namespace rt {
class Error;
}

namespace zud {

// The file description of the program's version information: the title of every
// error box of the runner's windows.
inline constexpr const char* kFileDescription = "ZUDRunner";
// The program's version.
inline constexpr int32_t kVersionMajor = 5, kVersionMinor = 0, kVersionRevision = 4;

// An error's number in decimal, ": " and its description.
std::string errorLine(const rt::Error& e);
// The message box with the critical icon, titled with the file description.
void showErrorBox(const std::string& message);

// The folder of the files installed with the program ("<program folder>/../share/zudrunner").
std::string runnerShareFolder();
// The pack's own sample pages: the import dialog's folder when no setting names one.
std::string defaultSamplesFolder();
// The picture file of a tree node kind (1 to 6).
std::string nodePictureFile(int32_t kind);
// The program's icon (the main window's, shown on the splash screen too).
rt::Ref<rt::Object> programIcon();

}  // namespace zud
