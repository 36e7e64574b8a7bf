// The wrapper's release side: publishing, the release controller (setup and
// upgrade of a release script), release setup data, changing the release script
// of a document class, and the form-key cache.
#include "Platform/Runtime/ClassRegistry.h"
#include "Tools/ZudRunner-OC5/WrapperHelpers.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace zud {

using detail::fail;
using detail::need;
using detail::objectsOf;

namespace {

// Runs `work` in a transaction of the admin database; a failure rolls it back
// and is raised unchanged.
template <class F>
void inAdminTransaction(orvane::AdminDatabase& admin, F&& work) {
  // BeginTrans sits inside the try as well, so the handler can run with no transaction open; that
  // is why it asks InTrans before rolling back.
  try {
    admin.BeginTrans();
    // The work has to commit by itself. Nothing here commits after it returns, and a commit that
    // throws still reaches the rollback.
    work();
  } catch (...) {
    if (admin.InTrans()) admin.RollbackTrans();
    throw;
  }
}

// The status of a controller call that failed, raised with the reason the
// controller gives, after the log line that announces it.
[[noreturn]] void controllerFailed(const std::string& source, const std::string& line, orvane::ReleaseController& c) {
  // An empty reason leaves the logged line alone; otherwise the reason follows after a space, as
  // in "line why".
  std::string why = c.get_LastError();
  fail(source, why.empty() ? line : line + " " + why);
}

}  // namespace

// A release controller opened on the active batch class, document class and
// release setup. A failure is logged and raised with the controller's reason.
rt::Ref<orvane::ReleaseController> clsOrvaneWrapper::openController(const std::string& source) {
  // Each call creates a new controller, and the caller that receives it has to close it.
  auto controller = rt::CreateObjectAs<orvane::ReleaseController>(orvane::kProgIdReleaseController);
  int32_t status = controller->Open(rt::Variant(admin_), rt::Variant(ActiveBatchDef), rt::Variant(ActiveDocDef),
                                    rt::Variant(ActiveReleaseSetup));
  // Zero means opened. Any other status is appended to the loaded text, so the same line goes to
  // the log and into the raised error.
  if (status != 0) {
    std::string line = loadText(text::ControllerSetupFailed) + std::to_string(status);
    Log(line);
    controllerFailed(source, line, *controller);
  }
  return controller;
}

// Publishes the active batch class, then drops the cached form keys of its batches.
// ChangeReleaseScript ends by calling this too.
void clsOrvaneWrapper::PublishBatchDef() {
  if (!ActiveBatchDef) fail("PublishBatchDef", "No active batch def selected!");
  WriteLog(loadText(text::PublishBatchDef) + ActiveBatchDef->get_Name());
  try {
    admin_->Publish(ActiveBatchDef);
  } catch (const rt::Error&) {
    // The caller gets this fixed text in place of the database's own error, and the cache stays
    // untouched because the loop below isn't reached.
    fail("clsOrvaneWrapper.PublishBatchDef", loadText(text::CouldNotPublish));
  }
  WriteLog(loadText(text::BatchDefPublished));
  // Cached entries record how a batch compared with its class when they were read, so they have to
  // be read afresh after a publish.
  for (const auto& info : objectsOf<orvane::BatchInfo>(BatchInfoCol(ActiveBatchDef))) RemoveFromCache(info);
}

// Runs the controller's setup window for the active document class. The selection is checked
// before a controller is created, so a missing choice fails without opening anything.
void clsOrvaneWrapper::SetupRelease() {
  WriteLog(loadText(text::FindingActiveBatch));
  if (!ActiveBatchDef) fail("SetupRelease", "No BatchDef selected!");
  WriteLog(loadText(text::BatchDef) + ActiveBatchDef->get_Name());
  // The document class may still be unset here, so its name is logged as empty text; the check
  // below then raises the error.
  WriteLog(loadText(text::DocumentDef) + (ActiveDocDef ? ActiveDocDef->get_Name() : std::string()));
  WriteLog(loadText(text::OpeningScript));
  if (!ActiveDocDef || !ActiveBatchDef->ReleaseSetupOf(ActiveDocDef)) {
    fail("SetupRelease", "No release script for this document.");
  }

  auto controller = openController("SetupRelease");
  WriteLog(loadText(text::RunningUI));
  int32_t status = controller->RunUI();
  // 2: the user left the setup without a change; the script is left as it is.
  if (status == 2) return;
  WriteLog(loadText(text::ClosingScript));
  // Closing comes before the status is examined, so a failed RunUI still closes the controller.
  // With status 5, for example, Close runs first and then error 5 is raised.
  controller->Close();
  if (status != 0) rt::raise(status, "SetupRelease", "ReleaseController.RunUI failed");
}

// Returns a setup data object already opened on the active selection. The three checks raise
// separate messages, and a nonzero status from Open is put into the error text.
rt::Ref<orvane::ReleaseSetupData> clsOrvaneWrapper::CreateSetupDataObject() {
  const char* source = "clsOrvaneWrapper.CreateSetupDataObject";
  if (!ActiveBatchDef) fail(source, "No ActiveBatchDef");
  if (!ActiveDocDef) fail(source, "Bad DocumentDef name");
  if (!ActiveBatchDef->ReleaseSetupOf(ActiveDocDef)) fail(source, "No release script for this document.");
  auto data = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
  int32_t status = data->Open(rt::Variant(admin_), rt::Variant(ActiveBatchDef), rt::Variant(ActiveDocDef),
                              rt::Variant(ActiveReleaseSetup));
  if (status != 0) fail(source, "OpenReleaseScript returned " + std::to_string(status));
  return data;
}

// Copies the entries into a new collection without keys, so adding to or removing from the result
// doesn't alter the database's own list.
rt::Ref<rt::Collection> clsOrvaneWrapper::ReleaseScriptCol() {
  auto out = rt::make<rt::Collection>();
  for (const rt::Variant& v : admin_->ReleaseScripts()->enumerate()) out->Add(v);
  return out;
}

// Looks the setup up by document class name on each call instead of using ActiveReleaseSetup. A
// missing batch class raises an error, while a missing document class or no match gives an empty
// reference.
rt::Ref<orvane::ReleaseSetup> clsOrvaneWrapper::ReleaseSetup() {
  if (!ActiveBatchDef) rt::raise(rt::err::ObjectNotSet);
  if (!ActiveDocDef) return {};
  const std::string docName = ActiveDocDef->get_Name();
  for (const auto& setup : objectsOf<orvane::ReleaseSetup>(ActiveBatchDef->ReleaseSetups())) {
    if (setup->get_DocDef()->get_Name() == docName) return setup;
  }
  return {};
}

// An empty setup becomes an empty script reference, so callers have to test the result.
rt::Ref<orvane::ReleaseScript> clsOrvaneWrapper::ReleaseScript() {
  auto setup = ReleaseSetup();
  return setup ? setup->get_ReleaseScript() : rt::Ref<orvane::ReleaseScript>();
}

// Replaces the setup: the active one is removed and a new one is added with the given script.
// ChangeReleaseScriptKeepOldData keeps the existing setup instead.
void clsOrvaneWrapper::ChangeReleaseScript(const rt::Ref<orvane::ReleaseScript>& oReleaseScript) {
  need(ActiveBatchDef);
  need(ActiveDocDef);
  need(oReleaseScript);
  inAdminTransaction(*admin_, [&] {
    rt::Ref<orvane::DocDef> doc = ActiveDocDef;
    // Having no setup to remove is only logged; the new one is added all the same.
    if (ActiveReleaseSetup) {
      ActiveBatchDef->RemoveReleaseSetup(ActiveReleaseSetup);
    } else {
      Log(loadText(text::NoSetupToChange));
    }
    ActiveBatchDef->AddReleaseSetup(doc, oReleaseScript);
    // Committing as the last step inside the work means that a failure in the removal, the
    // addition or the commit itself leads to the rollback.
    admin_->CommitTrans();
  });
  // Publishing runs after the commit, so an error from it leaves the changed script in the
  // database.
  PublishBatchDef();
}

// Points the existing setups at the new script without removing them. Unlike ChangeReleaseScript,
// it does not publish.
void clsOrvaneWrapper::ChangeReleaseScriptKeepOldData(const rt::Ref<orvane::ReleaseScript>& oReleaseScript) {
  need(ActiveBatchDef);
  need(ActiveDocDef);
  need(oReleaseScript);
  bool matched = false;
  inAdminTransaction(*admin_, [&] {
    rt::Ref<orvane::DocDef> doc = ActiveDocDef;
    // A nonzero mode flag gives release mode 2 and zero gives 3. It is set before any setup is
    // matched, so the rollback below has to undo it when none is.
    ActiveBatchDef->put_ReleaseMode(oReleaseScript->get_ModeFlag() != 0 ? 2 : 3);
    const std::string batchName = ActiveBatchDef->get_Name();
    for (const auto& setup : objectsOf<orvane::ReleaseSetup>(doc->ReleaseSetups())) {
      // The document class can have setups under several batch classes; those of other batch
      // classes keep their script.
      if (setup->get_BatchDef()->get_Name() != batchName) continue;
      setup->put_ReleaseScript(oReleaseScript);
      matched = true;
    }
    // Nothing to change: the release mode is not changed either.
    if (matched) {
      admin_->CommitTrans();
    } else {
      admin_->RollbackTrans();
    }
  });
  if (!matched) Log(loadText(text::NoSetupToChange));
}

void clsOrvaneWrapper::UpgradeRelease(const std::string& sBatchName, const std::string&) {
  WriteLog(loadText(text::FindingBatchDef));
  bool found = false;
  // Stops at the first batch class whose name equals the given one exactly; without a match the
  // error is raised before a controller is opened.
  for (const auto& def : objectsOf<orvane::BatchDef>(admin_->BatchDefs())) {
    if (def->get_Name() == sBatchName) {
      found = true;
      break;
    }
  }
  if (!found) fail("", "Could not find batch def.");
  WriteLog(loadText(text::FindingDocDef));
  if (!ActiveDocDef) fail("", "Could not find document.");
  WriteLog(loadText(text::OpeningScript));
  auto controller = openController("UpgradeRelease");
  WriteLog(loadText(text::ExecutingUpgrade));
  int32_t status = controller->ActionEvent(10, "", "");
  if (status != 0) {
    std::string line = loadText(text::UpgradeFailed) + std::to_string(status);
    Log(line);
    controller->Close();
    controllerFailed("UpgradeRelease", line, *controller);
  }
  WriteLog(loadText(text::ClosingScript));
  controller->Close();
}

// Returns one entry per document of the batch, read once and then kept under the batch's name
// until RemoveFromCache drops it.
rt::Ref<rt::Collection> clsOrvaneWrapper::GetCachedFormKeys(const rt::Ref<orvane::BatchInfo>& oBatchInfo,
                                                            const rt::Ref<orvane::BatchDef>& oParentbatchDef) {
  if (!oBatchInfo || !oParentbatchDef) rt::raise(rt::err::ObjectNotSet);
  if (!formKeyCache_) formKeyCache_ = rt::make<rt::Collection>();
  const std::string name = oBatchInfo->get_Name();
  // A hit returns before any lock is taken, so the batch itself is left alone.
  if (IsCached(name)) return rt::Ref<rt::Collection>(rt::objectAs<rt::Collection>(formKeyCache_->Item(rt::Variant(name))));

  // Reading the documents takes the batch's lock; the batch goes back to where
  // it was, in its queue with its state.
  const int32_t state = oBatchInfo->get_State();
  auto batch = batches_->LockBatch(oBatchInfo, orvane::kProcessRelease);
  if (!batch) detail::failLocked("Could not lock batch to add node", *oBatchInfo);
  auto list = rt::make<rt::Collection>();
  try {
    // With stamps 7 for the batch's class and 5 for the parent, entries get no prefix; with 5 and
    // 7, or 5 and 5, each one gets it.
    const bool outOfDate = !(batch->get_BatchDef()->get_Stamp() > oParentbatchDef->get_Stamp());
    const std::string className = batch->get_BatchDef()->get_Name();
    for (const auto& doc : objectsOf<orvane::BatchDocument>(batch->Documents())) {
      auto form = doc->get_FormType();
      std::string entry = outOfDate ? "Out of date batchdef::" : "";
      entry += "DOC_KEY::" + className + ":" + form->get_DocDef()->get_Name() + ":" + form->get_Name();
      // The zero character is appended as a char, because appending the literal "\0" would add
      // nothing. Class A, document class B, form C and number 3 give "DOC_KEY::A:B:C", a zero
      // character, then "3".
      entry += '\0';
      entry += std::to_string(doc->get_Number());
      list->Add(rt::Variant(entry));
    }
  } catch (...) {
    // The lock has to be released on failure too, with the same state and disposition as on
    // success, or the batch would stay locked.
    batches_->UnlockBatch(batch, state, orvane::kDispositionStay);
    throw;
  }
  batches_->UnlockBatch(batch, state, orvane::kDispositionStay);
  // Stored only after the whole batch was read and unlocked, so a failed read never leaves a
  // partial list in the cache.
  formKeyCache_->Add(rt::Variant(list), name);
  return list;
}

// Tests for the key by fetching it and taking a runtime error as "not there". Before the first
// read there is no cache, and the answer is false.
bool clsOrvaneWrapper::IsCached(const std::string& strbatchinfoname) {
  if (!formKeyCache_) return false;
  try {
    formKeyCache_->Item(rt::Variant(strbatchinfoname));
    return true;
  } catch (const rt::Error&) {
    return false;
  }
}

// Does nothing for an empty batch, a cache not yet made or a name that isn't cached, so
// PublishBatchDef can call it for each batch of the class.
void clsOrvaneWrapper::RemoveFromCache(const rt::Ref<orvane::BatchInfo>& oBatchInfo) {
  if (oBatchInfo && formKeyCache_ && IsCached(oBatchInfo->get_Name())) formKeyCache_->Remove(rt::Variant(oBatchInfo->get_Name()));
}

}  // namespace zud
