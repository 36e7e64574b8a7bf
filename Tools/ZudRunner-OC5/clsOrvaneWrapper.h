// clsOrvaneWrapper: the one object through which the batch runner, its batch tree
// control and the release-setup editor reach the capture product: login, the
// active objects (batch class, document class, batch, form type, release setup),
// release setups and scripts, the form-key cache, and the batch operations.
//
// Creation logs in and opens the admin and batch databases; a failed login raises
// the login's error and gives no wrapper. The credentials always come from the
// caller (WrapperLogin.h reads them from the settings or asks with the login
// dialog); there is no built-in user or password.
//
// Errors the wrapper raises itself have the number -1 and the sources and texts
// listed in ARCHITECTURE.md ("Tools/ZudRunner-OC5"); failures of the database, the
// release interface and files reach the caller with their own number, source and
// text. Progress goes out as lines through the Log event, raised synchronously
// inside the member that writes them. The wrapper belongs to the thread that
// created it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Forms/Event.h"
#include "Platform/Forms/FileListBox.h"
#include "Platform/OrvaneCapture/BatchDatabase.h"
#include "Platform/OrvaneCapture/ReleaseScripts.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Object.h"

namespace zud {

// The number of every error the wrapper raises itself.
inline constexpr int32_t kWrapperError = -1;

// BatchState: the batch state bits as the tools use them.
enum BatchState : int32_t {
  BatchStateReady = 2,
  BatchStateInProgress = 4,
  BatchStateSuspended = 8,
};

struct LoginCredentials {
  std::string userName;
  std::string password;
};

// The text that names one release setup in the tools: "RS_KEY::", document class,
// ":", batch class, ":", script name (with " - " and the setup text when there is
// one), ":", and the id in decimal with a sign position (" 12", " 0", "-3").
std::string ReleaseSetupKey(orvane::ReleaseSetup& setup);
// The id part alone, as the key writes it.
std::string signedId(int32_t id);

class clsOrvaneWrapper : public rt::Object {
 public:
  // Logs in twice with the credentials (a login for the batch database, one for
  // the admin database), opens both databases and selects the first batch class,
  // its first document class, batch, form type and release setup. A failure of the
  // login or of opening a database is raised; nothing is kept.
  static rt::Ref<clsOrvaneWrapper> create(const LoginCredentials& credentials);
  static rt::Ref<clsOrvaneWrapper> create(const LoginCredentials& credentials, const std::string& databasePath);

  std::string typeName() const override { return "clsOrvaneWrapper"; }
  // Late binding: the variables and members below by name, dispatch identifiers
  // 1 to 32 in this order.
  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

  // ---- Public variables (any client may read and assign them) ----
  rt::Ref<orvane::BatchInfo> ActiveBatchInfo;
  rt::Ref<orvane::BatchDef> ActiveBatchDef;
  rt::Ref<orvane::DocDef> ActiveDocDef;
  rt::Ref<orvane::FormDef> ActiveFormDef;
  rt::Ref<orvane::ReleaseSetup> ActiveReleaseSetup;
  // Folder of the sample files CreateNewScanBatch copies.
  std::string ImagesPath = "/imgs/";

  // One progress line for the host's log display.
  forms::Event<void(const std::string&)> Log;

  // ---- Collections: new lists (counted from 1, no keys), empty when nothing ----
  rt::Ref<rt::Collection> BatchDefCol();
  rt::Ref<rt::Collection> DocumentDefCol(const rt::Ref<orvane::BatchDef>& oBatchDef);
  // The batches of the release queue of that batch class (any state).
  rt::Ref<rt::Collection> BatchInfoCol(const rt::Ref<orvane::BatchDef>& oBatchDef);
  rt::Ref<rt::Collection> FormDefCol(const rt::Ref<orvane::DocDef>& oDocDef);

  // ---- Batch operations ----
  // A sample batch of nDocCount documents of nPagesPerDoc pages of the active form
  // type, its pages copied from the sample files of ImagesPath in turn, handed on
  // to the next queue; returns its name ("B <date> <time>", made unique). Fails
  // before creating anything when there are no sample files or a sample file's
  // extension is not a plain name; a failure after the batch was made deletes it.
  std::string CreateNewScanBatch(int16_t nDocCount, int16_t nPagesPerDoc);
  // Gives the active batch a new state in its queue. A batch that cannot be
  // locked is logged and raised ("Could not lock batch").
  void ChangeBatchState(int32_t lNewORVState);
  void PublishBatchDef();
  // Runs the setup user interface of the active document class's release script.
  void SetupRelease();
  // Releases every document of the active batch through the release setups of its
  // own document class in the batch's class; then deletes the batch, or unlocks it
  // (state 8) when bKeepBatchAvailable. A failure leaves what was released
  // released, closes the script and unlocks the batch (state 8) before it is raised.
  void ReleaseBatch(bool bKeepBatchAvailable);
  // Deletes the active batch; a batch already gone ends quietly.
  void DeleteBatch();
  std::string GetBatchStateString(int32_t state);

  // ---- Active objects ----
  void SetActiveBatchInfo(const std::string& strbatchinfoname);
  void SetActiveBatchDef(const std::string& strBatchDefName);
  void SetActiveDocDef(const std::string& strDocDefName);
  void SetActiveFormDef(const std::string& strFormDefName);
  void SetActiveReleaseSetup(const std::string& strReleaseScriptKey);
  // Walks the named batch through the queues of the active batch class to the
  // release queue, then makes it the active batch.
  void MoveToRelease(const std::string& strBatchName);

  // ---- Release setups and scripts ----
  // A new release setup data object opened on the active release setup (the caller owns it).
  rt::Ref<orvane::ReleaseSetupData> CreateSetupDataObject();
  rt::Ref<rt::Collection> ReleaseScriptCol();
  // Replaces the active document class's release setup by a new one using the script.
  void ChangeReleaseScript(const rt::Ref<orvane::ReleaseScript>& oReleaseScript);
  // Gives the active document class's release setups in the active batch class the
  // script, keeping their data; changes nothing when there is none.
  void ChangeReleaseScriptKeepOldData(const rt::Ref<orvane::ReleaseScript>& oReleaseScript);
  rt::Ref<orvane::ReleaseScript> ReleaseScript();
  rt::Ref<orvane::ReleaseSetup> ReleaseSetup();
  // Runs the script's upgrade action (10) for the active release setup.
  void UpgradeRelease(const std::string& sBatchName, const std::string& sDocName);

  // ---- Form-key cache ----
  // One entry per document of the batch (see ARCHITECTURE.md); read once per
  // batch and kept (the same list object on every call). Reading leaves the batch
  // in its queue and state.
  rt::Ref<rt::Collection> GetCachedFormKeys(const rt::Ref<orvane::BatchInfo>& oBatchInfo,
                                            const rt::Ref<orvane::BatchDef>& oParentbatchDef);
  bool IsCached(const std::string& strbatchinfoname);

  // ---- Outside the original interface ----
  // The file list the sample files are read through: the runner's main window
  // hands its hidden file list; until then the wrapper uses one of its own.
  void setSampleFileList(rt::Ref<forms::FileListBox> list) { fileList_ = std::move(list); }
  const rt::Ref<orvane::AdminDatabase>& adminDatabase() const { return admin_; }
  const rt::Ref<orvane::BatchDatabase>& batchDatabase() const { return batches_; }

 private:
  clsOrvaneWrapper() = default;
  void WriteLog(const std::string& line) { Log(line); }
  void MakePath(const std::string& strPath);
  void MoveToNextQueue(int16_t processId, const std::string& batchName);
  void RemoveFromCache(const rt::Ref<orvane::BatchInfo>& oBatchInfo);
  rt::Ref<orvane::ReleaseController> openController(const std::string& source);
  void selectFirst();
  std::string uniqueBatchName();
  std::vector<std::string> sampleFiles();
  void releaseDocuments(orvane::LockedBatch& batch, bool keepScriptOpen, rt::Ref<orvane::ReleaseScriptRunner>& runner,
                        bool& scriptOpen);

  rt::Ref<orvane::DbLogin> batchLogin_, adminLogin_;
  rt::Ref<orvane::AdminDatabase> admin_;
  rt::Ref<orvane::BatchDatabase> batches_;
  rt::Ref<rt::Collection> formKeyCache_;
  rt::Ref<forms::FileListBox> fileList_;
};

}  // namespace zud
