#include "Tools/ZudRunner-OC5/RunnerWindows.h"

#include "Platform/Forms/Picture.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace zud {

std::string errorLine(const rt::Error& e) { return std::to_string(e.number()) + ": " + e.description(); }

void showErrorBox(const std::string& message) {
  sys::dialogs().messageBox(message, sys::mb::Critical, kFileDescription);
}

namespace {
// <bin>/../share: where the build puts the files installed with the programs.
std::string shareFolder() {
  std::string programFolder = sys::parentFolder(sys::runningProgramPath());
  return sys::lexicallyNormal(sys::joinPath(sys::joinPath(programFolder, ".."), "share"));
}
}  // namespace

std::string runnerShareFolder() { return sys::joinPath(shareFolder(), "zudrunner"); }

// The pack's sample pages (letter-size scans, photos, a multi-page statement).
std::string defaultSamplesFolder() { return sys::joinPath(shareFolder(), "samples"); }

std::string nodePictureFile(int32_t kind) {
  return sys::joinPath(runnerShareFolder(), "node" + std::to_string(kind) + ".xpm");
}

rt::Ref<rt::Object> programIcon() {
  constexpr int32_t kIconSize = 480;  // twips
  return rt::make<forms::Picture>(forms::pictureType::Icon, kIconSize, kIconSize, nodePictureFile(1));
}

}  // namespace zud
