/*
 * Lets the user pick or type a release script name in a modal dialog. The constructor builds the
 * controls and attaches the handlers, and ShowForm fills the list, waits for the dialog to close
 * and reads the answer. The handlers report back through ok_ alone: OK sets it, while Cancel and
 * unloading clear it. ReleaseScriptName carries the name in and out, so an accepted name is
 * offered again next time.
 */
#include "Tools/ZudRunner-OC5/frmChangeScript.h"

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"

namespace zud {

frmChangeScript& frmChangeScript::instance() {
  thread_local rt::Ref<frmChangeScript> dialog = rt::make<frmChangeScript>();
  return *dialog;
}

void frmChangeScript::showProcedureError(const std::string& procedure, const rt::Error& e) {
  showErrorBox(procedure + " : " + errorLine(e));
}

frmChangeScript::frmChangeScript()
    : cmdOk(add<forms::CommandButton>("cmdOk")),
      cmdCancel(add<forms::CommandButton>("cmdCancel")),
      lblNameOfScriptToUse(add<forms::Label>("lblNameOfScriptToUse")),
      cmbReleaseScriptName(add<forms::ComboBox>("cmbReleaseScriptName")) {
  setCaption("Pick Release Script");
  setBorderStyle(forms::borderStyle::FixedDialog);
  setClientSize(4800, 1680);
  lblNameOfScriptToUse.Move(120, 150, 4560, 255);
  cmbReleaseScriptName.Move(120, 450, 4560, 315);
  // This style has an editable text part, which lets ShowForm display a name that isn't in the
  // list.
  cmbReleaseScriptName.setStyle(forms::comboStyle::DropDownCombo);
  cmdOk.Move(1080, 1110, 1215, 375);
  cmdCancel.Move(2460, 1110, 1215, 375);
  cmdOk.setDefault(true);
  cmdCancel.setCancel(true);
  cmdOk.setCaption("OK");

  Load = [this] {
    try {
      setCaption(loadText(ui::PickScriptCaption));
      cmdCancel.setCaption(loadText(ui::Cancel));
      lblNameOfScriptToUse.setCaption(loadText(ui::ScriptNameCaption));
    } catch (const rt::Error& e) {
      showErrorBox(errorLine(e));
    }
  };
  Activate = [this] {
    try {
      cmbReleaseScriptName.SetFocus();
    } catch (const rt::Error& e) {
      showProcedureError("Form_Activate", e);
    }
  };
  cmdOk.Click = [this] {
    try {
      ok_ = true;
      Hide();
    } catch (const rt::Error& e) {
      showProcedureError("cmdOK_Click", e);
    }
  };
  cmdCancel.Click = [this] {
    try {
      ok_ = false;
      Hide();
    } catch (const rt::Error& e) {
      showProcedureError("cmdCancel_Click", e);
    }
  };
  // The cancel argument is left alone, so the unload goes ahead; ShowForm loads the form again
  // when needed.
  QueryUnload = [this](int16_t&, int16_t) { ok_ = false; };
}

bool frmChangeScript::ShowForm(const rt::Ref<rt::Collection>& colList) {
  if (!loaded()) forms::Load(*this);
  cmbReleaseScriptName.Clear();
  for (const rt::Variant& entry : colList->enumerate()) cmbReleaseScriptName.AddItem(rt::CStr(entry));
  const bool hasEntries = cmbReleaseScriptName.ListCount() > 0;
  // A remembered name wins over the first entry, even when colList no longer contains it.
  if (!ReleaseScriptName.empty()) {
    cmbReleaseScriptName.setText(ReleaseScriptName);
  } else if (hasEntries) {
    cmbReleaseScriptName.setListIndex(0);
  } else {
    cmbReleaseScriptName.setListIndex(-1);
  }
  // With an empty list the box is disabled, but OK still works and returns the text shown.
  cmbReleaseScriptName.setEnabled(hasEntries);
  // Cleared before each showing so that an earlier OK can't count for this one.
  ok_ = false;
  Show(forms::vbModal);
  if (ok_) ReleaseScriptName = cmbReleaseScriptName.Text();
  return ok_;
}

}  // namespace zud
