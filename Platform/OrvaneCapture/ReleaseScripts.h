// Running release scripts: the capture product's release controller (a release
// setup's own setup user interface and action events) and release-script runner
// (the release of a batch's documents), and the database-backed release data that
// the runner hands a script for each document.
//
// A release script is a class created by the program identifier that its
// ReleaseScript row carries (ReleaseScript::get_ProgId). Both objects call it late
// bound, by member name; ARCHITECTURE.md lists the members a script must answer.
// Every member here returns a status: 0 on success, a script's own non-zero
// status unchanged, or one of the statuses below. A status other than 0 leaves the
// reason in LastError.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/OrvaneCapture/BatchDatabase.h"
#include "Platform/OrvaneCapture/ReleaseData.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/Variant.h"

namespace orvane {

inline constexpr const char* kProgIdReleaseController = "OrvaneRelease.ReleaseController";
inline constexpr const char* kProgIdReleaseScriptRunner = "OrvaneRelease.ReleaseScriptRunner";

// Statuses of the controller and the runner (besides 0 and a script's own).
// The release setup given is not the one of that batch class and document class,
// or a document is not of the opened batch and document class.
inline constexpr int32_t ORV_STATUS_NOT_FOUND = 2;
// The release setup has no release script, or its script names no class.
inline constexpr int32_t ORV_STATUS_NO_SCRIPT = 10;
// The script's class cannot be created (not registered, library missing).
inline constexpr int32_t ORV_STATUS_CANNOT_CREATE = 11;
// No script is open (a run or UI before Open), or one is open already.
inline constexpr int32_t ORV_STATUS_NOT_OPEN = 12;
// The script raised an error instead of returning a status.
inline constexpr int32_t ORV_STATUS_SCRIPT_ERROR = 13;
// The batch is not (or no longer) locked by this connection.
inline constexpr int32_t ORV_STATUS_NOT_LOCKED = 14;

class ReleaseController : public virtual rt::Object {
 public:
  // Opens the release setup of a batch class and document class (`releaseSetup`
  // may be nothing: the document class's setup in the batch class) for its
  // script's setup, and creates the script.
  virtual int32_t Open(const rt::Variant& adminDatabase, const rt::Variant& batchDef, const rt::Variant& docDef,
                       const rt::Variant& releaseSetup) = 0;
  // The script's RunUI with the opened setup data.
  virtual int32_t RunUI() = 0;
  // The script's ActionEvent with the opened setup data and these arguments.
  virtual int32_t ActionEvent(int32_t action, const std::string& data1, const std::string& data2) = 0;
  // Drops the script and the setup data; 0, also when nothing is open.
  virtual int32_t Close() = 0;
  // The setup data the script works on (nothing before Open).
  virtual rt::Ref<ReleaseSetupData> get_SetupData() = 0;
  virtual std::string get_LastError() = 0;
};

class ReleaseScriptRunner : public virtual rt::Object {
 public:
  // Opens the script of a release setup for the documents of one document class
  // in a batch that this connection holds locked: creates it and calls its OpenScript.
  virtual int32_t OpenReleaseScript(const rt::Ref<BatchDatabase>& batchDatabase, const rt::Ref<LockedBatch>& batch,
                                    const rt::Ref<DocDef>& docDef, const rt::Ref<ReleaseSetup>& releaseSetup) = 0;
  // Releases one document of the opened batch and document class: the script's
  // ReleaseDoc with the document's release data (newDbReleaseData).
  virtual int32_t RunReleaseScript(const rt::Ref<BatchDocument>& document) = 0;
  // The script's CloseScript, then drops it; 0 when nothing is open.
  virtual int32_t CloseReleaseScript() = 0;
  virtual std::string get_LastError() = 0;
  // The release data of the last document run (nothing before), with what the
  // script logged into it.
  virtual rt::Ref<ReleaseData> get_LastReleaseData() = 0;
};

rt::Ref<ReleaseController> newReleaseController();
rt::Ref<ReleaseScriptRunner> newReleaseScriptRunner();

// The release data of one document of the database, released through one release
// setup: the setup's custom properties; one value per link of the setup, named by
// its destination (index field: the document's value; batch field: the batch's;
// text constant: the source itself; capture value: see below; document id: the
// unique document id in decimal; anything else empty); the document's row id as
// unique document id; the setup's image file path; and the document's pages in
// order as its files (a page whose extension is not an image format's is a
// non-image file), exported by the release interface's one export.
// Capture values: "Batch ID", "Batch Name", "Batch Class Name", "Document Class
// Name", "Form Type Name", "Document Number", "Document Count", "Page Count";
// any other name gives an empty value.
rt::Ref<ReleaseData> newDbReleaseData(const rt::Ref<BatchDocument>& document, const rt::Ref<ReleaseSetup>& setup);

}  // namespace orvane
