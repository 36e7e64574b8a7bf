// The batch tree's commands: the pop-up menus of the node kinds and what each item
// does through the wrapper and the dialogs.
#include "Platform/Forms/Form.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/DialogService.h"
#include "Tools/ZudRunner-OC5/QORBatchViewer.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/WrapperHelpers.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"
#include "Tools/ZudRunner-OC5/frmChangeScript.h"
#include "Tools/ZudRunner-OC5/frmImport.h"

namespace zud {
namespace {

// A question with Yes and No and no icon; true for Yes.
bool askYes(const std::string& question) {
  return sys::dialogs().messageBox(question, sys::mb::YesNo, kFileDescription) == sys::mb::Yes;
}

// The error number 2 of a script setup means that the person closed it; it is no failure.
constexpr int32_t kSetupClosed = 2;
constexpr int32_t kCommandError = -1;

}  // namespace

void QORBatchViewer::wireCommands() {
  // Each command reports its own failures through Error and skips what follows.
  auto guarded = [this](void (QORBatchViewer::*command)()) {
    return [this, command] {
      try {
        (this->*command)();
      } catch (const rt::Error& e) {
        reportError(e);
      }
    };
  };
  mnuDocumentRelease.Click = guarded(&QORBatchViewer::releaseClicked);
  mnuDocumentDelete.Click = guarded(&QORBatchViewer::deleteClicked);
  mnuDocumentMakeSuspended.Click = guarded(&QORBatchViewer::suspendClicked);
  mnuDocumentKeepAfterRelease.Click = [this] {
    mnuDocumentKeepAfterRelease.setChecked(!mnuDocumentKeepAfterRelease.Checked());
  };
  mnuFormImport.Click = [this] { importClicked(); };
  mnuScriptSetup.Click = [this] { setupRequested_ = true; };
  mnuScriptPublish.Click = [this] { publishClicked(); };
  mnuScriptChange.Click = [this] { changeClicked(false); };
  mnuScriptUpgrade.Click = [this] { changeClicked(true); };
  mnuScriptAutoPublish.Click = [this] { mnuScriptAutoPublish.setChecked(!mnuScriptAutoPublish.Checked()); };
}

void QORBatchViewer::openMenu() {
  forms::TreeNode* node = tvUpgrade.SelectedItem();
  forms::Form* host = form();
  if (!node || !host) return;
  switch (rt::CInt(node->Image())) {
    case DocumentNode:
    case OutOfDateNode:
      host->PopupMenu(mnuDocument);
      break;
    case FormDefNode:
      host->PopupMenu(mnuForm);
      break;
    case ReleaseScriptNode:
      // The setup runs once the menu has closed (nodeClicked), outside its loop.
      setupRequested_ = false;
      host->PopupMenu(mnuScript);
      break;
    default:
      break;  // batch and document classes have no commands
  }
}

void QORBatchViewer::releaseClicked() {
  clsOrvaneWrapper& w = orvane();
  if (!w.ActiveBatchInfo) rt::raise(rt::err::ObjectNotSet);
  if (w.ActiveBatchInfo->get_State() & BatchStateInProgress) {
    Log(loadText(ui::InProgressLog));
    if (!askYes(loadText(ui::InProgressQuestion))) {
      AppendLog(loadText(ui::ReleaseAborted));
      return;
    }
  }
  w.ReleaseBatch(mnuDocumentKeepAfterRelease.Checked());
  Refresh(false);
}

void QORBatchViewer::deleteClicked() {
  clsOrvaneWrapper& w = orvane();
  if (!w.ActiveBatchInfo) rt::raise(rt::err::ObjectNotSet);
  // A click on one document would otherwise delete the whole batch unasked.
  if (!askYes(rt::replace(loadText(ui::DeleteQuestion), "%1", w.ActiveBatchInfo->get_Name()))) return;
  w.DeleteBatch();
  Refresh(false);
}

void QORBatchViewer::suspendClicked() { orvane().ChangeBatchState(BatchStateSuspended); }

void QORBatchViewer::importClicked() {
  try {
    frmImport& dialog = frmImport::instance();
    if (!dialog.ShowForm()) return;
    clsOrvaneWrapper& w = orvane();
    w.ImagesPath = dialog.ImagePath;
    const std::string batchName = w.CreateNewScanBatch(dialog.DocumentCount, dialog.ImageCount);
    if (dialog.AutoMove && !batchName.empty()) w.MoveToRelease(batchName);
    Refresh(false);
  } catch (const rt::Error& e) {
    Error(kCommandError, loadText(ui::CannotCreateBatch) + "\r\n\r\n" + loadText(ui::ActualError) +
                             std::to_string(e.number()) + " (" + e.source() + ") " + e.description());
  }
}

void QORBatchViewer::RunScriptSetup() {
  mnuScript.setEnabled(false);
  setEnabled(false);
  try {
    orvane().SetupRelease();
    if (mnuScriptAutoPublish.Checked()) {
      orvane().PublishBatchDef();
      Refresh(false);
    }
  } catch (const rt::Error& e) {
    mnuScript.setEnabled(true);
    setEnabled(true);
    if (e.number() != kSetupClosed) reportError(e);
    return;
  }
  mnuScript.setEnabled(true);
  setEnabled(true);
}

void QORBatchViewer::publishClicked() {
  try {
    orvane().PublishBatchDef();
    Refresh(false);
  } catch (const rt::Error&) {
    Error(kCommandError, loadText(text::CouldNotPublish));
  }
}

void QORBatchViewer::changeClicked(bool upgrade) {
  const int32_t aborted = upgrade ? ui::UpgradeAborted : ui::ChangeAborted;
  try {
    if (!askYes(loadText(upgrade ? ui::UpgradeQuestion : ui::ChangeQuestion))) {
      AppendLog(loadText(aborted));
      return;
    }
    clsOrvaneWrapper& w = orvane();
    auto scripts = detail::objectsOf<orvane::ReleaseScript>(w.ReleaseScriptCol());
    auto names = rt::make<rt::Collection>();
    for (const auto& script : scripts) names->Add(rt::Variant(script->get_Name()));
    frmChangeScript& dialog = frmChangeScript::instance();
    rt::Ref<orvane::ReleaseScript> current = w.ReleaseScript();
    if (upgrade) {
      dialog.ReleaseScriptName = current ? current->get_Name() : std::string();
    } else {
      dialog.ReleaseScriptName =
          current && w.ActiveReleaseSetup ? w.ActiveReleaseSetup->get_SetupText() : std::string();
    }
    if (!dialog.ShowForm(names)) {
      AppendLog(loadText(aborted));
      return;
    }
    rt::Ref<orvane::ReleaseScript> chosen;
    for (const auto& script : scripts) {
      if (script->get_Name() == dialog.ReleaseScriptName) {
        chosen = script;
        break;
      }
    }
    if (upgrade) {
      // Upgrading to a script that is not installed would only run the old one's
      // upgrade again: nothing is done.
      if (!chosen) {
        AppendLog(rt::replace(loadText(ui::NoScriptToUpgrade), "%1", dialog.ReleaseScriptName));
        return;
      }
      if (!w.ActiveBatchDef || !w.ActiveDocDef) rt::raise(rt::err::ObjectNotSet);
      w.ChangeReleaseScriptKeepOldData(chosen);
      w.UpgradeRelease(w.ActiveBatchDef->get_Name(), w.ActiveDocDef->get_Name());
    } else if (chosen) {
      w.ChangeReleaseScript(chosen);
    }
    tvUpgrade.Nodes().Clear();
    tvUpgrade.setSelectedItem(nullptr);
    Refresh(false);
  } catch (const rt::Error& e) {
    Error(kCommandError, e.description());
  }
}

}  // namespace zud
