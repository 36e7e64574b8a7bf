// What the two PDF settings panels share: the settings object they edit, the hosted
// header-links grid, the loading flag and the Change and Error events, the rules of
// the confidence-threshold box, the enabled walk over the contained controls, and the
// validate, focus, apply and restore protocol; PanelProtocol answers the members both
// panels' interfaces hold alike and their late binding. Each panel (QORPdf3.cpp,
// QORPdf.cpp) builds its controls, moves its own settings between them and the
// settings object and keeps its table of controls to focus.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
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
  // The about box's icon, hidden, at this place.
  void placeAboutIcon(int32_t left, int32_t top);
  // Check boxes whose click is a person's edit.
  void changeOnClick(std::initializer_list<forms::CheckBox*> boxes);
  // The captions, from the panels' texts.
  static void setCaptions(std::span<const std::pair<forms::Control*, int32_t>> captions);
  // A list's items: the texts from `firstTextId` on, each carrying its number.
  static void fillList(forms::ComboBox& list, int32_t firstTextId, std::span<const int32_t> numbers);

  // ---- Events ----
  void RaiseChange();
  void raiseError(int32_t errNum, const std::string& errMsg, const std::string& sourceFile);
  TextError& textError();

  // ---- The grid, called late by its dispatch identifiers ----
  rt::Variant gridCall(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant> args = {});
  void setGridEnabled(bool on);
  void gridInit(orvane::ReleaseSetupData* rd);
  // Refresh's rows: Title, Subject, Author, Keywords from the settings object.
  void fillHeaderRows();
  // Validate's copy of the rows into the header links.
  void readHeaderRows();

  // ---- The settings protocol ----
  // The setup's settings into the settings object; a missing setup raises 91.
  void loadSetup(orvane::ReleaseSetupData* rd);
  // The threshold box from the settings object, and back.
  void showThreshold();
  void storeThreshold();
  // The enabled walk: visible controls take b; with `imageOnly`, the controls tagged
  // "Image Only" are disabled whatever b is. Then the version and the switch.
  void applyEnabled(bool b, bool imageOnly);
  // Validate: `copyControls` moves the panel's controls into the settings object;
  // the grid's rows are read apart, so a failure of the grid always points at it.
  int32_t validateWith(const std::function<void()>& copyControls);
  // The control that shows the setting of an error number (absent: not the panel's).
  virtual forms::Control* focusFor(int32_t number) = 0;
  // focusFor of the settings both panels show alike: the threshold, the header links
  // and the low-confidence and dictionary switches; absent for any other number.
  forms::Control* sharedFocusFor(int32_t number);
  // The control to focus instead of `target` when the target cannot take the focus.
  virtual forms::Control* focusInstead(forms::Control& target) { return &target; }
  void setValidateFocus();
  // Apply after Validate returned `validated`: a failure is raised with its number,
  // else the settings and header links go into the setup.
  void apply(orvane::ReleaseSetupData* rd, int32_t validated);
  // The defaults into the settings object, shown (the restore button and RestoreDefaults).
  void restoreDefaults();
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

// A panel on its own interface `Iface` (_QORPdf or _QORPdf3): the members both
// interfaces hold and both panels answer alike, and late binding through the panel's
// `Panel::panelMembers()` before the members of a user control.
template <class Panel, class Iface>
class PanelProtocol : public PdfPanel, public Iface {
 public:
  bool get_Enabled() override { return front_->get_Enabled(); }
  std::string get_ValidateError() override { return validateMessage_; }
  void SetValidateFocus() override { setValidateFocus(); }
  void Apply(orvane::ReleaseSetupData* rd) override { apply(rd, this->Validate()); }
  void RestoreDefaults() override { restoreDefaults(); }
  void ShowAboutBox() override { showAboutBox(); }

  int32_t idOfName(const std::string& name) override {
    return forms::idOfOwnMember(static_cast<Panel&>(*this), Panel::panelMembers(), name);
  }
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override {
    return forms::invokeOwnMember(static_cast<Panel&>(*this), Panel::panelMembers(), dispid, kind, args);
  }

 protected:
  using PdfPanel::PdfPanel;
  void setEnabledState(bool b) override { this->put_Enabled(b); }
};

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
