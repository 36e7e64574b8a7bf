// What the two PDF settings panels share: the settings object they edit, the hosted
// header-links grid, the loading flag and the Change and Error events, the rules of
// the confidence-threshold box, the enabled walk over the contained controls, and the
// validate, focus and apply protocol. Each panel (QORPdf3.cpp, QORPdf.cpp) builds its
// controls, moves its own settings between them and the settings object and keeps
// its table of controls to focus.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Common/QORLIB/clsQORLink.h"
#include "Common/QORPDFCtl/QORPdfCtl4.h"
#include "Common/QORPDFCtl/TextError.h"
#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Frame.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/PictureBox.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/UpDown.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/Runtime/ConnectionPoint.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorpdfctl {

// The error source of the panels' own errors, "VrkPDFSetup." and the operation.
inline std::string panelSource(const std::string& operation) { return "VrkPDFSetup." + operation; }

// The Tag of the controls that the page content "Image Only" disables.
inline constexpr const char* kImageOnlyTag = "Image Only";

class PdfPanel : public forms::UserControl, public IQORPdfEvents {
 public:
  ~PdfPanel() override;

  // ---- IQORPdfEvents ----
  uint32_t Advise(rt::Ref<rt::Object> sink) override { return events_.advise(std::move(sink)); }
  void Unadvise(uint32_t cookie) override { events_.unadvise(cookie); }

 protected:
  // `version` is the engine version the panel writes ("2" or "3").
  explicit PdfPanel(const char* version);

  // ---- Building (called by the panel's constructor) ----
  // Places the header grid in `frame` with the design settings of the panels.
  void placeGrid(forms::Frame& frame, int32_t left, int32_t top, int32_t width, int32_t height, int16_t captionWidth,
                 int16_t textWidth);
  // Wires the threshold box (with its up-down control), the grid's Change, the
  // restore button, showing and ending; `withArrowKeys` adds the Up/Down arrow rule.
  void wireCommon(bool withArrowKeys);

  // ---- Events ----
  void RaiseChange();
  void raiseError(int32_t errNum, const std::string& errMsg, const std::string& sourceFile);
  TextError& textError();

  // ---- The grid, called late by its dispatch identifiers ----
  rt::Variant gridCall(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant> args = {});
  void gridInit(orvane::ReleaseSetupData* rd);
  // Refresh's rows: Title, Subject, Author, Keywords from the settings object.
  void fillHeaderRows();
  // Validate's copy of the rows into the header links.
  void readHeaderRows();

  // ---- The settings protocol ----
  // The enabled walk: visible controls take b; with `imageOnly`, the controls tagged
  // "Image Only" are disabled whatever b is. Then the version and the switch.
  void applyEnabled(bool b, bool imageOnly);
  // Validate: `copyControls` moves the panel's controls into the settings object;
  // the grid's rows are read apart, so a failure of the grid always points at it.
  int32_t validateWith(const std::function<void()>& copyControls);
  // The control that shows the setting of an error number (absent: not the panel's).
  virtual forms::Control* focusFor(int32_t number) = 0;
  // The control to focus instead of `target` when the target cannot take the focus.
  virtual forms::Control* focusInstead(forms::Control& target) { return &target; }
  void setValidateFocus();
  void apply(orvane::ReleaseSetupData* rd, const std::function<int32_t()>& validate);
  void showAboutBox();

  // The threshold box's number: the number its text begins with, 0 for none.
  static double numberOf(const std::string& text);

  rt::Ref<pdfserv::_clsQORPdfFront> front_;
  bool loading_ = true;
  std::string validateMessage_;
  forms::Control* focusTarget_ = nullptr;
  std::string lastThreshold_;

  // Controls both panels have; the panel creates them in its own nesting.
  forms::PictureBox* picABoutBoxIcon = nullptr;
  forms::Frame* fraPDFSettings = nullptr;
  forms::Frame* fraPDFHeaderlinks = nullptr;
  forms::TextBox* txtConfidenceThreshold = nullptr;
  forms::UpDown* spnConfidenceThreshold = nullptr;
  forms::Label* lblConfidenceThresholdUnit = nullptr;
  forms::CheckBox* chkLowOcrConfidence = nullptr;
  forms::CheckBox* chkWordNotInDictionary = nullptr;
  forms::CheckBox* chkLowFontConfidence = nullptr;
  forms::CommandButton* cmdRestoreDefaults = nullptr;
  forms::UserControl* PDFHeaderLinks = nullptr;

  // Settings object to controls (the panel's Refresh).
  virtual void refresh() = 0;
  // The Enabled put of the panel (showing the panel applies the stored switch).
  virtual void setEnabledState(bool b) = 0;

 private:
  void threshold_KeyPress(int16_t& keyAscii);
  void threshold_Change();
  void threshold_KeyDown(int16_t keyCode);
  void threshold_LostFocus();

  std::string version_;
  rt::Ref<rt::Object> grid_;
  rt::Ref<TextError> textError_;
  rt::ConnectionPoint<rt::Object> events_;
};

// Check box value of a switch, and a switch of a check box value.
inline int16_t checkOf(bool on) { return on ? forms::checkValue::Checked : forms::checkValue::Unchecked; }
inline bool isChecked(const forms::CheckBox& c) { return c.Value() != forms::checkValue::Unchecked; }

// The late-bound members both panels answer alike (their dispatch identifiers differ):
// Enabled, Init, Validate, ValidateError, SetValidateFocus, Apply, RestoreDefaults and
// the about box.
struct ProtocolIds {
  int32_t Enabled, Init, Validate, ValidateError, SetValidateFocus, Apply, RestoreDefaults, ShowAboutBox;
};
template <class Panel>
void addProtocolMembers(rt::DispatchMap<Panel>& m, const ProtocolIds& id) {
  using V = std::vector<rt::Variant>;
  m.property(
      "Enabled", id.Enabled, [](Panel& o, V&) { return rt::Variant(o.get_Enabled()); },
      [](Panel& o, V&, const rt::Variant& v) { o.put_Enabled(rt::CBool(v)); });
  m.method("Init", id.Init, [](Panel& o, V& a) {
    o.Init(rt::objectAs<orvane::ReleaseSetupData>(rt::arg(a, 0)));
    return rt::Variant();
  });
  m.method("Validate", id.Validate, [](Panel& o, V&) { return rt::Variant(o.Validate()); });
  m.property("ValidateError", id.ValidateError, [](Panel& o, V&) { return rt::Variant(o.get_ValidateError()); });
  m.method("SetValidateFocus", id.SetValidateFocus, [](Panel& o, V&) {
    o.SetValidateFocus();
    return rt::Variant();
  });
  m.method("Apply", id.Apply, [](Panel& o, V& a) {
    o.Apply(rt::objectAs<orvane::ReleaseSetupData>(rt::arg(a, 0)));
    return rt::Variant();
  });
  m.method("RestoreDefaults", id.RestoreDefaults, [](Panel& o, V&) {
    o.RestoreDefaults();
    return rt::Variant();
  });
  m.method("ShowAboutBox", id.ShowAboutBox, [](Panel& o, V&) {
    o.ShowAboutBox();
    return rt::Variant();
  });
}

}  // namespace qorpdfctl
