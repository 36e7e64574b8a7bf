// The wrapper's batch operations: sample batches, state changes, moves to the
// release queue, release through the release scripts, deletion. Every operation
// holds a batch's lock only while it runs and gives it back on every path.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>

#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Tools/ZudRunner-OC5/WrapperHelpers.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace zud {

using detail::fail;
using detail::firstOf;
using detail::objectsOf;
using orvane::kProcessRelease;

namespace {

// A sample file's extension may only name a file type: point-separated words of
// letters, digits, "_" and "-" ("tif", "b.tif"), nothing that could move the page
// elsewhere or hide its type.
bool isPlainExtension(const std::string& ext) {
  if (ext.empty() || ext.front() == '.' || ext.back() == '.' || ext.find("..") != std::string::npos) return false;
  for (char c : ext) {
    if (!rt::isAsciiAlnum(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// The text behind the first point of a file name, or nothing without a point.
std::optional<std::string> extensionOfSample(const std::string& name) {
  auto point = name.find('.');
  if (point == std::string::npos) return std::nullopt;
  return name.substr(point + 1);
}

// The most of one sample file that is imported: a scanned page is far smaller.
constexpr int64_t kMaxSampleBytes = 256 * 1024 * 1024;

// Raises, naming the file, unless the sample is a page image that the capture
// product can read whole: a regular file (never through a link) of at most
// kMaxSampleBytes that the imaging layer reads as one or more pages. A damaged
// sample is refused here rather than found only when its batch is released. Its
// pages and pixels are counted from its headers and held to the bounds of one
// document before any page is decoded (a few kilobytes can declare gigabytes of
// pages); then the pages are decoded one at a time, each let go before the next.
void checkSample(const std::string& folder, const std::string& name) {
  std::string why;
  try {
    const std::string bytes = sys::readFile(sys::joinPath(folder, name), kMaxSampleBytes);
    img::checkDocumentBounds(img::tallyPages(bytes));
    img::forEachPage(bytes, [](img::Raster&&) {});
  } catch (const rt::Error& e) {
    why = e.description().empty() ? "error " + std::to_string(e.number()) : e.description();
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!why.empty()) fail("CreateNewScanBatch", "The sample file " + name + " is not a page image that can be imported: " + why);
}

// Runs a clean-up step whose own failure must not hide the failure being handled.
template <class F>
void regardless(F&& step) {
  try {
    step();
  } catch (const rt::Error&) {
  }
}

}  // namespace

std::vector<std::string> clsOrvaneWrapper::sampleFiles() {
  try {
    fileList_->setPath(ImagesPath);
  } catch (const rt::Error& e) {
    rt::raise(e.number(), "clsOrvaneWrapper", e.description() + ": " + ImagesPath);
  }
  std::vector<std::string> names;
  for (int32_t i = 0; i < fileList_->ListCount(); ++i) names.push_back(fileList_->List(i));
  return names;
}

// "B <date> <time>" from the clock, in a form without path separators; a name
// already held gets " (2)", " (3)"... so that batches made within one second differ.
std::string clsOrvaneWrapper::uniqueBatchName() {
  sys::LocalTime t = sys::toLocal(sys::clock().now());
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "B %04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string name = stamp;
  for (int n = 2; batches_->FindBatch(name); ++n) name = std::string(stamp) + " (" + std::to_string(n) + ")";
  return name;
}

std::string clsOrvaneWrapper::CreateNewScanBatch(int16_t nDocCount, int16_t nPagesPerDoc) {
  if (!ActiveBatchDef) fail("CreateNewScanBatch", "No active batch def");
  // The sample files are checked before anything is created.
  const std::vector<std::string> files = sampleFiles();
  if (files.empty()) fail("CreateNewScanBatch", "No sample files in the folder " + ImagesPath);
  for (const std::string& f : files) {
    if (auto ext = extensionOfSample(f); ext && !isPlainExtension(*ext)) {
      fail("CreateNewScanBatch", "The sample file " + f + " has no usable extension");
    }
  }
  for (const std::string& f : files) checkSample(ImagesPath, f);
  auto entry = rt::Ref<orvane::BatchDef>(rt::objectAs<orvane::BatchDef>(
      batches_->BatchDefList()->Item(rt::Variant(ActiveBatchDef->get_Name()))));
  const std::string name = uniqueBatchName();
  auto batch = batches_->CreateBatch(entry, name);

  std::vector<std::string> copied;
  try {
    batches_->BeginTrans();
    rt::Ref<orvane::FormDef> formType = ActiveFormDef ? batch->FindFormType(ActiveFormDef->get_Id()) : nullptr;
    if (!formType) fail("clsOrvaneWrapper", "No FormDef found!");
    const size_t n = files.size();
    for (int32_t d = 1; d <= nDocCount; ++d) {
      auto doc = batch->AddDocument(formType);
      for (int32_t p = 1; p <= nPagesPerDoc; ++p) {
        auto page = batch->AddPage(nPagesPerDoc - p);
        WriteLog(loadText(text::Page) + std::to_string(p) + loadText(text::AddedToDocument));
        if (p == 1 || p % 200 == 0) MakePath(page->get_ImageFile());
        const std::string& sample = files[static_cast<size_t>(p - 1) % n];
        if (auto ext = extensionOfSample(sample)) page->SetExtension(*ext);
        const std::string target = page->get_ImageFile();
        sys::copyFile(sys::joinPath(ImagesPath, sample), target);
        copied.push_back(target);
        doc->AttachPage(page);
      }
      WriteLog(loadText(text::DocumentNumber) + std::to_string(d) + loadText(text::Added));
    }
    batches_->CommitTrans();
  } catch (...) {
    // Nothing of a failed sample batch stays behind: its rows, its copies, the batch.
    regardless([&] {
      if (batches_->InTrans()) batches_->RollbackTrans();
    });
    for (const std::string& f : copied) regardless([&] { sys::deleteFile(f); });
    try {
      batches_->DeleteBatch(batch, orvane::kDeleteByUser);
    } catch (const rt::Error&) {
      regardless([&] { batches_->UnlockBatch(batch, BatchStateSuspended, orvane::kDispositionStay); });
      WriteLog("The incomplete batch " + name + " could not be removed; it is left suspended.");
    }
    throw;
  }
  WriteLog(loadText(text::UnlockingBatch));
  batches_->UnlockBatch(batch, BatchStateSuspended, orvane::kDispositionNextQueue);
  return name;
}

void clsOrvaneWrapper::ChangeBatchState(int32_t lNewORVState) {
  WriteLog(loadText(text::ChangingBatchState));
  if (!ActiveBatchInfo) fail("ChangeBatchState", "No active batch info");
  if (lNewORVState < INT16_MIN || lNewORVState > INT16_MAX) rt::raise(rt::err::Overflow);
  auto batch = batches_->LockBatch(ActiveBatchInfo, kProcessRelease);
  if (!batch) {
    WriteLog(loadText(text::CouldNotLockBatch));
    detail::failLocked("ChangeBatchState", *ActiveBatchInfo);
  }
  try {
    WriteLog(loadText(text::ChangeBatch) + batch->get_Name() + " to " + GetBatchStateString(lNewORVState));
  } catch (...) {
    regardless([&] { batches_->UnlockBatch(batch, ActiveBatchInfo->get_State(), orvane::kDispositionStay); });
    throw;
  }
  batches_->UnlockBatch(batch, lNewORVState, orvane::kDispositionStay);
}

void clsOrvaneWrapper::MoveToRelease(const std::string& strBatchName) {
  bool releaseQueue = false;
  for (const rt::Variant& q : detail::need(ActiveBatchDef)->Queues()->enumerate()) {
    int32_t process = rt::objectAs<orvane::QueueDef>(q)->get_ProcessId();
    if (process == kProcessRelease) {
      releaseQueue = true;
    } else {
      MoveToNextQueue(static_cast<int16_t>(process), strBatchName);
    }
  }
  if (!releaseQueue) {
    fail("clsOrvaneWrapper::MoveToRelease",
         "Could not find release process in queue for batch class: " + ActiveBatchDef->get_Name());
  }
  SetActiveBatchInfo(strBatchName);
}

void clsOrvaneWrapper::MoveToNextQueue(int16_t processId, const std::string& batchName) {
  rt::Ref<orvane::BatchInfo> found;
  for (const auto& info : objectsOf<orvane::BatchInfo>(batches_->Batches(processId, 14))) {
    if (info->get_Name() == batchName) {
      found = info;
      break;
    }
  }
  if (!found) return;
  auto batch = batches_->LockBatch(found, processId);
  if (!batch) {
    WriteLog(loadText(text::CouldNotLockBatch));
    detail::failLocked("clsOrvaneWrapper::MoveToNextQueue", *found);
  }
  try {
    WriteLog(loadText(text::MovingBatch) + batch->get_Name() + " to " + GetBatchStateString(BatchStateSuspended) +
             " in next queue.");
  } catch (...) {
    regardless([&] { batches_->UnlockBatch(batch, found->get_State(), orvane::kDispositionStay); });
    throw;
  }
  batches_->UnlockBatch(batch, BatchStateSuspended, orvane::kDispositionNextQueue);
}

// Releases the documents of the locked batch, each through the release setups of
// its own document class in the batch's class: class by class with one open per
// setup when the scripts stay open, else document by document.
void clsOrvaneWrapper::releaseDocuments(orvane::LockedBatch& batch, bool keepScriptOpen,
                                        rt::Ref<orvane::ReleaseScriptRunner>& runner, bool& scriptOpen) {
  const std::string className = batch.get_BatchDef()->get_Name();
  struct Doc {
    rt::Ref<orvane::BatchDocument> doc;
    rt::Ref<orvane::DocDef> docDef;
  };
  std::vector<Doc> docs;
  for (const auto& d : objectsOf<orvane::BatchDocument>(batch.Documents())) docs.push_back({d, d->get_FormType()->get_DocDef()});
  auto setupsOf = [&](orvane::DocDef& def) {
    std::vector<rt::Ref<orvane::ReleaseSetup>> out;
    for (const auto& s : objectsOf<orvane::ReleaseSetup>(def.ReleaseSetups())) {
      if (s->get_BatchDef()->get_Name() == className) out.push_back(s);
    }
    return out;
  };
  auto open = [&](const rt::Ref<orvane::DocDef>& def, const rt::Ref<orvane::ReleaseSetup>& setup) {
    if (!runner) runner = rt::CreateObjectAs<orvane::ReleaseScriptRunner>(orvane::kProgIdReleaseScriptRunner);
    int32_t status = runner->OpenReleaseScript(batches_, rt::Ref<orvane::LockedBatch>(&batch), def, setup);
    if (status != 0) fail("ReleaseBatch", "OpenReleaseScript returned " + std::to_string(status));
    scriptOpen = true;
  };
  auto release = [&](const Doc& d) {
    WriteLog(loadText(text::DocumentDef) + d.docDef->get_Name());
    WriteLog(loadText(text::RunningScript));
    int32_t status = runner->RunReleaseScript(d.doc);
    if (status != 0) {
      // The script's own reason (a release error's number, source and text) goes
      // to the log, where the person sees why the document was not released.
      if (const std::string why = runner->get_LastError(); !why.empty()) WriteLog(why);
      fail("ReleaseBatch", "RunReleaseScript returned " + std::to_string(status));
    }
  };
  auto close = [&] {
    if (!scriptOpen) return;
    WriteLog(loadText(text::ClosingScript));
    scriptOpen = false;
    runner->CloseReleaseScript();
  };

  if (keepScriptOpen) {
    std::vector<std::string> classes;
    for (const Doc& d : docs) {
      const std::string docClass = d.docDef->get_Name();
      if (std::find(classes.begin(), classes.end(), docClass) != classes.end()) continue;
      classes.push_back(docClass);
      for (const auto& setup : setupsOf(*d.docDef)) {
        open(d.docDef, setup);
        for (const Doc& other : docs) {
          if (other.docDef->get_Name() == docClass) release(other);
        }
        close();
      }
    }
  } else {
    for (const Doc& d : docs) {
      for (const auto& setup : setupsOf(*d.docDef)) {
        open(d.docDef, setup);
        release(d);
        close();
      }
    }
  }
}

void clsOrvaneWrapper::ReleaseBatch(bool bKeepBatchAvailable) {
  if (!ActiveBatchInfo) fail("ReleaseBatch", "No batch selected");
  WriteLog(loadText(text::BatchInfo) + ActiveBatchInfo->get_Name());
  WriteLog(loadText(text::GettingDocument));
  auto batch = batches_->LockBatch(ActiveBatchInfo, kProcessRelease);
  if (!batch) {
    WriteLog(loadText(text::CouldNotLockBatch));
    detail::failLocked("ReleaseBatch", *ActiveBatchInfo);
  }
  rt::Ref<orvane::ReleaseScriptRunner> runner;
  bool scriptOpen = false;
  try {
    WriteLog(loadText(text::OpeningScript));
    releaseDocuments(*batch, batch->get_BatchDef()->get_KeepReleaseScriptOpen(), runner, scriptOpen);
  } catch (...) {
    // What was released stays released; the script is closed and the batch given
    // back, suspended in the release queue, so that it can be released again.
    if (scriptOpen) {
      WriteLog(loadText(text::ClosingScript));
      regardless([&] { runner->CloseReleaseScript(); });
    }
    regardless([&] { batches_->UnlockBatch(batch, BatchStateSuspended, orvane::kDispositionStay); });
    throw;
  }
  if (bKeepBatchAvailable) {
    WriteLog(loadText(text::UnlockingBatch));
    batches_->UnlockBatch(batch, BatchStateSuspended, orvane::kDispositionStay);
    return;
  }
  WriteLog(loadText(text::DeletingBatch));
  RemoveFromCache(ActiveBatchInfo);
  try {
    batches_->DeleteBatch(batch, orvane::kDeleteReleased);
  } catch (const rt::Error&) {
    // The batch stays, released; it is not left locked.
    regardless([&] { batches_->UnlockBatch(batch, BatchStateSuspended, orvane::kDispositionStay); });
  }
  regardless([&] {
    if (auto first = firstOf<orvane::BatchInfo>(BatchInfoCol(ActiveBatchDef))) ActiveBatchInfo = first;
  });
}

void clsOrvaneWrapper::DeleteBatch() {
  try {
    if (!ActiveBatchInfo) fail("DeleteBatch", "No active batch to delete");
    RemoveFromCache(ActiveBatchInfo);
    auto batch = batches_->LockBatch(ActiveBatchInfo, kProcessRelease);
    if (!batch) detail::failLocked("DeleteBatch", *ActiveBatchInfo);
    WriteLog(loadText(text::DeletingBatch));
    batches_->DeleteBatch(batch, orvane::kDeleteByUser);
    WriteLog(loadText(text::BatchDeleted));
  } catch (const rt::Error& e) {
    // A batch already gone (deleted elsewhere) is what was asked for.
    if (e.number() != orvane::ORV_E_BATCH_GONE) throw;
  }
  regardless([&] {
    if (auto first = firstOf<orvane::BatchInfo>(BatchInfoCol(ActiveBatchDef))) ActiveBatchInfo = first;
  });
}

}  // namespace zud
