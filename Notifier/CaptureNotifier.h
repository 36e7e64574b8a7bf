// CaptureNotifier: the notifier object clients create by program identifier. A
// client initialises it on a workgroup hub folder and then asks it for the hub's
// lists, a workflow's state, whether a document exists, log entries (as record
// objects) and error texts, and can delete a document. While initialised, two
// watch threads raise _ICaptureNotifierEvents to the sinks connected at
// initialisation, each on the thread that connected it.
//
// Free-threaded: any thread may call it. Every member but NotifierUninitialize
// runs under the object's lock, so calls are served one at a time; the lock is
// never held while the watch threads are stopped or while a sink is called.
// Members never raise: outcomes travel in the out-parameters (a trailing Status
// of CaptureNotifierStatus, an exists flag, a count, a text or none), and an
// exception caught inside a member gives NE_UNEXPECTEDEXCEPTION.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Notifier/CaptureDocRecord.h"
#include "Notifier/CaptureNotifierEvents.h"
#include "Notifier/CaptureStationRecord.h"
#include "Platform/Runtime/Object.h"

namespace notifier {

inline constexpr const char* kProgIdCaptureNotifier = "Notifier.CaptureNotifier";
inline constexpr const char* kProgIdCaptureNotifier1 = "Notifier.CaptureNotifier.1";

// Dispatch identifiers of ICaptureNotifier, in slot order.
namespace dispid_notifier {
inline constexpr int32_t HubPath = 1;
inline constexpr int32_t EnumerateWorkflows = 2;
inline constexpr int32_t EnumerateFontSets = 3;
inline constexpr int32_t EnumerateActiveStations = 4;
inline constexpr int32_t EnumerateDictionaries = 5;
inline constexpr int32_t EnumerateZoneFiles = 6;
inline constexpr int32_t GetWorkflowStatus = 7;
inline constexpr int32_t DoesDocExist = 8;
inline constexpr int32_t DeleteDocument = 9;
inline constexpr int32_t NumActiveLogEntries = 10;
inline constexpr int32_t NumFinishedLogEntries = 11;
inline constexpr int32_t GetActiveLogEntry = 12;
inline constexpr int32_t GetFinishedLogEntry = 13;
inline constexpr int32_t GetErrorStrings = 14;
inline constexpr int32_t NumStationLogEntries = 15;
inline constexpr int32_t GetStationLogEntry = 16;
inline constexpr int32_t NotifierInitialize = 17;
inline constexpr int32_t NotifierUninitialize = 18;
}  // namespace dispid_notifier

// Members in slot order. The hub path H is the one stored by the last successful
// NotifierInitialize (empty before the first); every member but the events works
// on it whether or not the notifier is initialised.
class ICaptureNotifier : public virtual rt::Object {
 public:
  // H; none when an exception was caught.
  virtual void get_HubPath(std::optional<std::string>& hubPath) = 0;

  // The lists: names joined with "|" in listing order, an empty text when nothing
  // matches. None with NE_HUBNOTSET when H is empty, NE_INVALIDHUB when the hub
  // check with its write test fails.
  virtual void EnumerateWorkflows(std::optional<std::string>& workflows, int32_t& Status) = 0;
  virtual void EnumerateFontSets(std::optional<std::string>& fontSets, int32_t& Status) = 0;
  virtual void EnumerateActiveStations(std::optional<std::string>& stationList, int32_t& Status) = 0;
  virtual void EnumerateDictionaries(std::optional<std::string>& dictionaryList, int32_t& Status) = 0;
  virtual void EnumerateZoneFiles(std::optional<std::string>& zoneFiles, int32_t& Status) = 0;

  // The workflow's CaptureWorkflowStatus (0 for an unknown PipeStatus and on
  // failure): NE_INVALIDWORKFLOW when the workflow check fails, NE_HUBACCESSERROR
  // when its state table cannot be read.
  virtual void GetWorkflowStatus(const std::string& Workflow, int32_t& wfStatus, int32_t& Status) = 0;
  // 1 when the workflow exists, the document's folder exists and DocInfo.DBF has
  // a row of it; 0 otherwise.
  virtual void DoesDocExist(const std::string& Workflow, const std::string& DocName, int32_t& exists) = 0;
  // Blanks the document's rows, removes its folder and blanks its active-log row.
  // NE_HUBACCESSERROR when a name is not a plain path component, a table cannot
  // be changed, the folder stays or the active-log row cannot be blanked.
  virtual void DeleteDocument(const std::string& Workflow, const std::string& DocName, int32_t& Status) = 0;

  // Counts of the logs (0 on any failure).
  virtual void get_NumActiveLogEntries(int32_t& count) = 0;
  virtual void get_NumFinishedLogEntries(int32_t& count) = 0;
  // The active document at position RecordNum in submission order; the finished
  // document with record number RecordNum. NE_QUERYFAILURE and none when the row
  // cannot be read.
  virtual void GetActiveLogEntry(int32_t RecordNum, rt::Ref<ICaptureDocRecord>& record, int32_t& Status) = 0;
  virtual void GetFinishedLogEntry(int32_t RecordNum, rt::Ref<ICaptureDocRecord>& record, int32_t& Status) = 0;
  // The messages of the DocEvent.DBF records listed in ErrorList, joined with
  // "|"; none when the list is empty or one record cannot be read.
  virtual void GetErrorStrings(const std::string& ErrorList, std::optional<std::string>& errorStrings) = 0;
  // The station's event log (station name without ".DBF").
  virtual void get_NumStationLogEntries(const std::string& station, int32_t& count) = 0;
  virtual void GetStationLogEntry(const std::string& station, int32_t RecordNum,
                                  rt::Ref<ICaptureStationRecord>& record, int32_t& Status) = 0;

  // Checks the hub (with its write test; NE_INVALIDHUB and no change when it
  // fails), stores it, stops the watches, registers the sinks connected now and
  // starts the log watch and the workflow watch on it.
  virtual void NotifierInitialize(const std::string& hubDir, int32_t& Status) = 0;
  // Stops the log watch, then the workflow watch, each returning once its thread
  // has ended, and returns once the events they raised have reached their sinks;
  // the caller's queue runs meanwhile, so events still reach it. The hub path and
  // the registered sinks stay. Always NE_SUCCESS. Like
  // NotifierInitialize and the release of the last reference, it must not be
  // called from inside a handler of this notifier's events: the watch thread
  // waits for that handler to return, so the stop would wait for itself.
  virtual void NotifierUninitialize(int32_t& Status) = 0;
};

// A new notifier, as the class factory makes it.
rt::Ref<rt::Object> createCaptureNotifier();

}  // namespace notifier
