// The PDF settings panels of release-script setup forms (library QORPdfCtl4): QORPdf3
// for engine version 3 (the workgroup hub) and QORPdf for engine version 2 (the
// local conversion server). What a host needs to place one and drive it.
//
// A host creates a panel by program identifier and sites it on its form:
//
//   forms::UserControl& uc = forms::siteUserControl(form, qorpdfctl::kProgIdQORPdf3, "QORPdf31");
//   auto panel = rt::queryInterface<qorpdfctl::_QORPdf3>(rt::Ref<rt::Object>(&uc));
//
// then calls the members below early bound, or late bound by the dispatch
// identifiers (rt::Object::invoke; by name through idOfName). Events (Change, Error)
// go to sinks connected with IQORPdfEvents::Advise: any object whose invoke answers
// the event identifiers; QORPdfEvents is such a sink with one callback per event.
// ARCHITECTURE.md ("How a host uses a PDF settings panel") tells the protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace qorpdfctl {

inline constexpr const char* kProgIdQORPdf3 = "QORPdfCtl4.QORPdf3";
inline constexpr const char* kProgIdQORPdf = "QORPdfCtl4.QORPdf";

// Dispatch identifiers of _QORPdf3.
namespace dispid3 {
inline constexpr int32_t Enabled = 0x68030008;
inline constexpr int32_t WorkgroupHub = 0x68030007;
inline constexpr int32_t WatchedFolder = 0x68030006;
inline constexpr int32_t PDFOutputFolder = 0x68030005;
inline constexpr int32_t PDFOutputMachine = 0x68030004;
inline constexpr int32_t PDFWaitForStatus = 0x68030003;
inline constexpr int32_t PDFDeleteHungDoc = 0x68030002;
inline constexpr int32_t PDFInputImageType = 0x68030001;
inline constexpr int32_t Init = 0x60030029;
inline constexpr int32_t DisableElementDuringHubSearch = 0x60030055;
inline constexpr int32_t Validate = 0x6003002A;
inline constexpr int32_t ValidateError = 0x68030000;
inline constexpr int32_t SetValidateFocus = 0x6003002B;
inline constexpr int32_t Apply = 0x6003002C;
inline constexpr int32_t RestoreDefaults = 0x60030032;
inline constexpr int32_t ShowAboutBox = -552;
}  // namespace dispid3

// Dispatch identifiers of _QORPdf.
namespace dispid2 {
inline constexpr int32_t Enabled = 0x68030001;
inline constexpr int32_t Init = 0x60030017;
inline constexpr int32_t Validate = 0x60030018;
inline constexpr int32_t ValidateError = 0x68030000;
inline constexpr int32_t SetValidateFocus = 0x60030019;
inline constexpr int32_t Apply = 0x6003001A;
inline constexpr int32_t RestoreDefaults = 0x60030020;
inline constexpr int32_t ShowAboutBox = -552;
}  // namespace dispid2

// Dispatch identifiers of the events (__QORPdf3 and __QORPdf alike).
namespace eventid {
inline constexpr int32_t Change = 1;  // ()
// (ErrNum 32-bit, ErrMsg, SourceFile, LineNo 16-bit, ReRaise, Display), all by reference
inline constexpr int32_t Error = 2;
}  // namespace eventid

// The version-3 panel, members in the order of its function table.
class _QORPdf3 : public virtual rt::Object {
 public:
  // Switches PDF release of the document class on or off (the stored "PDF Enabled")
  // and enables or disables the panel's controls.
  virtual void put_Enabled(bool value) = 0;
  virtual bool get_Enabled() = 0;
  // Setting the hub text looks the hub's workflows and dictionaries up.
  virtual void put_WorkgroupHub(const std::string& value) = 0;
  virtual std::string get_WorkgroupHub() = 0;
  virtual void put_WatchedFolder(const std::string& value) = 0;
  virtual std::string get_WatchedFolder() = 0;
  // The host values, shown by no control; Init replaces them with the stored ones.
  virtual void put_PDFOutputFolder(const std::string& value) = 0;
  virtual std::string get_PDFOutputFolder() = 0;
  virtual void put_PDFOutputMachine(const std::string& value) = 0;
  virtual std::string get_PDFOutputMachine() = 0;
  virtual void put_PDFWaitForStatus(bool value) = 0;
  virtual bool get_PDFWaitForStatus() = 0;
  virtual void put_PDFDeleteHungDoc(bool value) = 0;
  virtual bool get_PDFDeleteHungDoc() = 0;
  virtual void put_PDFInputImageType(int32_t value) = 0;
  virtual int32_t get_PDFInputImageType() = 0;
  // Loads the settings of the release setup and shows them.
  virtual void Init(orvane::ReleaseSetupData* rd) = 0;
  // 0, or the failing setting's error number (ValidateError holds its message,
  // SetValidateFocus focuses its control). Raises -1 "Internal Error." for a number
  // it cannot place.
  virtual int32_t Validate() = 0;
  virtual std::string get_ValidateError() = 0;
  virtual void SetValidateFocus() = 0;
  // Validates, then writes the settings and header links into the setup (the host
  // commits it); a failed validation is raised with its number.
  virtual void Apply(orvane::ReleaseSetupData* rd) = 0;
  virtual void RestoreDefaults() = 0;
  virtual void ShowAboutBox() = 0;
  // Registers a host object with an Enabled property to disable during a hub lookup.
  virtual void DisableElementDuringHubSearch(rt::Variant& oUIElement) = 0;
};

// The version-2 panel, members in the order of its function table.
class _QORPdf : public virtual rt::Object {
 public:
  virtual void put_Enabled(bool value) = 0;
  virtual bool get_Enabled() = 0;
  virtual void Init(orvane::ReleaseSetupData* rd) = 0;
  virtual int32_t Validate() = 0;
  virtual std::string get_ValidateError() = 0;
  virtual void SetValidateFocus() = 0;
  virtual void Apply(orvane::ReleaseSetupData* rd) = 0;
  virtual void RestoreDefaults() = 0;
  virtual void ShowAboutBox() = 0;
};

// The connection point of either panel's events.
class IQORPdfEvents : public virtual rt::Object {
 public:
  virtual uint32_t Advise(rt::Ref<rt::Object> sink) = 0;
  virtual void Unadvise(uint32_t cookie) = 0;
};

// A sink of the panels' events with one callback per event, for hosts in C++.
class QORPdfEvents : public rt::Object {
 public:
  std::function<void()> Change;
  std::function<void(int32_t& ErrNum, std::string& ErrMsg, std::string& SourceFile, int16_t& LineNo, bool& ReRaise,
                     bool& Display)>
      Error;

  std::string typeName() const override { return "QORPdfEvents"; }
  rt::Variant invoke(int32_t id, rt::InvokeKind, std::vector<rt::Variant>& a) override {
    if (id == eventid::Change) {
      if (Change) Change();
    } else if (id == eventid::Error && Error) {
      int32_t n = rt::CLng(a.at(0).deref());
      std::string msg = rt::CStr(a.at(1).deref()), file = rt::CStr(a.at(2).deref());
      int16_t line = rt::CInt(a.at(3).deref());
      bool reRaise = rt::CBool(a.at(4).deref()), display = rt::CBool(a.at(5).deref());
      Error(n, msg, file, line, reRaise, display);
    }
    return {};
  }
};

}  // namespace qorpdfctl
