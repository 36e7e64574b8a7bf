// The wrapper's login, collections, active objects and release-setup key.
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

#include "Platform/OrvaneCapture/CaptureDb.h"
#include "Platform/System/FileSystem.h"
#include "Tools/ZudRunner-OC5/WrapperHelpers.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"

namespace zud {

using detail::fail;
using detail::firstOf;
using detail::need;
using detail::objectsOf;
using orvane::BatchDef;
using orvane::BatchInfo;
using orvane::DocDef;
using orvane::FormDef;

// Logs in to the capture database, opens its admin and batch sides, and keeps the current
// selection that the wrapper's other operations work on. Batch classes come from the admin
// database and batches from the release queue; document classes, form types and release setups are
// reached through the class selected above them. Selection therefore runs from the batch class
// downwards, and choosing a new batch class selects again beneath it. Lookups go by name, except
// for release setups, which are found by a text key ending in the id that signedId writes.
std::string signedId(int32_t id) { return id < 0 ? std::to_string(id) : " " + std::to_string(id); }

// Document class "Invoice", batch class "Mail", script "Export", setup text "v2" and id 12 give
// "RS_KEY::Invoice:Mail:Export - v2: 12"; without a setup text the part " - v2" drops out.
// SetActiveReleaseSetup compares the whole key, so any change of format or setup text makes keys
// built earlier stop matching.
std::string ReleaseSetupKey(orvane::ReleaseSetup& setup) {
  std::string key = "RS_KEY::" + setup.get_DocDef()->get_Name() + ":" + setup.get_BatchDef()->get_Name() + ":";
  rt::Ref<orvane::ReleaseScript> script = setup.get_ReleaseScript();
  if (!script) rt::raise(rt::err::ObjectNotSet, "clsOrvaneWrapper", "The release setup has no release script");
  key += script->get_Name();
  if (std::string text = setup.get_SetupText(); !text.empty()) key += " - " + text;
  return key + ":" + signedId(setup.get_Id());
}

rt::Ref<clsOrvaneWrapper> clsOrvaneWrapper::create(const LoginCredentials& credentials) {
  return create(credentials, orvane::captureDbPath());
}

rt::Ref<clsOrvaneWrapper> clsOrvaneWrapper::create(const LoginCredentials& credentials,
                                                   const std::string& databasePath) {
  rt::Ref<clsOrvaneWrapper> w(new clsOrvaneWrapper());
  w->fileList_ = rt::make<forms::FileListBox>();
  // Nobody listens yet: the holder connects to Log once it has the wrapper.
  w->WriteLog(loadText(text::LoggingIn));
  w->batchLogin_ = orvane::newDbLogin(databasePath);
  w->batchLogin_->Login(credentials.userName, credentials.password);
  w->adminLogin_ = orvane::newDbLogin(databasePath);
  w->adminLogin_->Login(credentials.userName, credentials.password);
  w->WriteLog(loadText(text::OpeningAdmin));
  w->admin_ = w->adminLogin_->OpenAdminDatabase();
  w->batches_ = w->batchLogin_->OpenBatchDatabase();
  // Comes last because the selection reads both databases: batch classes through admin_, batches
  // through batches_.
  w->selectFirst();
  return w;
}

// The first selection: each step that fails is passed over, unreported.
void clsOrvaneWrapper::selectFirst() {
  // Swallows only rt::Error; any other exception still leaves create.
  auto quietly = [](auto&& step) {
    try {
      step();
    } catch (const rt::Error&) {
    }
  };
  quietly([&] { ActiveBatchDef = firstOf<BatchDef>(BatchDefCol()); });
  // Without a batch class, need raises 91 here and in the next step, and both selections stay
  // empty.
  quietly([&] { ActiveDocDef = firstOf<DocDef>(DocumentDefCol(ActiveBatchDef)); });
  quietly([&] { ActiveBatchInfo = firstOf<BatchInfo>(BatchInfoCol(ActiveBatchDef)); });
  if (ActiveDocDef) {
    quietly([&] { ActiveFormDef = firstOf<FormDef>(FormDefCol(ActiveDocDef)); });
    quietly([&] { ActiveReleaseSetup = ReleaseSetup(); });
  }
}

namespace {

// The caller gets a list of its own, so adding or removing items leaves the source list as it was.
rt::Ref<rt::Collection> copyOf(const rt::Ref<rt::Collection>& list) {
  auto out = rt::make<rt::Collection>();
  for (const rt::Variant& v : list->enumerate()) out->Add(v);
  return out;
}


}  // namespace

rt::Ref<rt::Collection> clsOrvaneWrapper::BatchDefCol() { return copyOf(need(admin_)->BatchDefs()); }
rt::Ref<rt::Collection> clsOrvaneWrapper::DocumentDefCol(const rt::Ref<BatchDef>& oBatchDef) {
  return copyOf(need(oBatchDef)->DocDefs());
}
rt::Ref<rt::Collection> clsOrvaneWrapper::FormDefCol(const rt::Ref<DocDef>& oDocDef) {
  return copyOf(need(oDocDef)->FormDefs());
}
rt::Ref<rt::Collection> clsOrvaneWrapper::BatchInfoCol(const rt::Ref<BatchDef>& oBatchDef) {
  // Read before the queue is asked, so a missing batch class raises 91 at once.
  const std::string name = need(oBatchDef)->get_Name();
  auto out = rt::make<rt::Collection>();
  // The release queue, batches ready, in progress, suspended (46).
  for (const auto& info : objectsOf<BatchInfo>(need(batches_)->Batches(orvane::kProcessRelease, 46))) {
    // The queue is not asked for one class, so batches of other classes are dropped here by class
    // name.
    if (info->get_BatchDefName() == name) out->Add(rt::Variant(info));
  }
  return out;
}

// Tests each bit by itself, so states combine: 12 gives " SUSPENDED INPROGRESS", and a state with
// none of the three bits gives an empty text.
std::string clsOrvaneWrapper::GetBatchStateString(int32_t state) {
  std::string s;
  if (state & BatchStateReady) s = loadText(text::Ready);
  if (state & BatchStateSuspended) s += loadText(text::Suspended);
  if (state & BatchStateInProgress) s += loadText(text::InProgress);
  return s;
}

void clsOrvaneWrapper::SetActiveBatchInfo(const std::string& strbatchinfoname) {
  for (const auto& info : objectsOf<BatchInfo>(BatchInfoCol(ActiveBatchDef))) {
    if (info->get_Name() == strbatchinfoname) {
      ActiveBatchInfo = info;
      return;
    }
  }
  fail("clsOrvaneWrapper::SetActiveBatchInfo", "Unknown batch name");
}

// The name is looked up before anything is assigned, so an unknown name raises and leaves the
// whole selection as it was.
void clsOrvaneWrapper::SetActiveBatchDef(const std::string& strBatchDefName) {
  rt::Ref<BatchDef> found;
  for (const auto& def : objectsOf<BatchDef>(BatchDefCol())) {
    if (def->get_Name() == strBatchDefName) {
      found = def;
      break;
    }
  }
  if (!found) fail("clsOrvaneWrapper::SetActiveBatchDef", "Unknown batch def name");
  ActiveBatchDef = found;
  auto quietly = [](auto&& step) {
    try {
      step();
    } catch (const rt::Error&) {
    }
  };
  // Cleared before the attempt, as are the batch and form type below; a step that fails then
  // leaves nothing selected rather than an object of the previous batch class.
  ActiveDocDef = nullptr;
  quietly([&] { ActiveDocDef = firstOf<DocDef>(DocumentDefCol(ActiveBatchDef)); });
  ActiveBatchInfo = nullptr;
  quietly([&] { ActiveBatchInfo = firstOf<BatchInfo>(BatchInfoCol(ActiveBatchDef)); });
  ActiveFormDef = nullptr;
  // When no document class was found, FormDefCol raises 91, which is swallowed, and the form type
  // stays empty.
  quietly([&] { ActiveFormDef = firstOf<FormDef>(FormDefCol(ActiveDocDef)); });
  quietly([&] { ActiveReleaseSetup = ReleaseSetup(); });
}

// An unknown name changes nothing and raises nothing, unlike in SetActiveBatchInfo and
// SetActiveBatchDef.
void clsOrvaneWrapper::SetActiveDocDef(const std::string& strDocDefName) {
  for (const auto& def : objectsOf<DocDef>(DocumentDefCol(ActiveBatchDef))) {
    if (def->get_Name() == strDocDefName) {
      ActiveDocDef = def;
      // The batch goes back to the first one of the batch class, and to none if the queue cannot
      // be read.
      ActiveBatchInfo = nullptr;
      try {
        ActiveBatchInfo = firstOf<BatchInfo>(BatchInfoCol(ActiveBatchDef));
      } catch (const rt::Error&) {
      }
      return;
    }
  }
}

void clsOrvaneWrapper::SetActiveFormDef(const std::string& strFormDefName) {
  for (const auto& def : objectsOf<FormDef>(FormDefCol(ActiveDocDef))) {
    if (def->get_Name() == strFormDefName) {
      ActiveFormDef = def;
      return;
    }
  }
}

// Searches only the setups of the active batch class; a key that matches none keeps the present
// setup.
void clsOrvaneWrapper::SetActiveReleaseSetup(const std::string& strReleaseScriptKey) {
  for (const auto& setup : objectsOf<orvane::ReleaseSetup>(need(ActiveBatchDef)->ReleaseSetups())) {
    if (ReleaseSetupKey(*setup) == strReleaseScriptKey) {
      ActiveReleaseSetup = setup;
      return;
    }
  }
}

// Makes sure the folder holding a file and that folder's parent exist; a path
// with fewer than three "/" is left alone.
void clsOrvaneWrapper::MakePath(const std::string& strPath) {
  std::vector<size_t> slashes;
  for (size_t i = 0; i < strPath.size(); ++i) {
    if (strPath[i] == '/') slashes.push_back(i);
  }
  if (slashes.size() < 3) return;
  // The parent comes first, so that it exists when the folder inside it is made. For "/a/b/c.tif"
  // the slashes are at 0, 2 and 4, which gives "/a/" and then "/a/b/"; levels further up are not
  // checked.
  for (size_t at : {slashes[slashes.size() - 2], slashes.back()}) {
    std::string folder = strPath.substr(0, at + 1);
    try {
      if (!sys::folderExists(folder)) sys::createFolder(folder);
    } catch (const rt::Error& e) {
      // Keeps the error's number and adds the folder to its text, so the reader learns which of
      // the two levels failed.
      rt::raise(e.number(), "clsOrvaneWrapper", e.description() + ": " + folder);
    }
  }
}

}  // namespace zud
