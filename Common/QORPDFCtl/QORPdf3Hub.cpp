// The version-3 panel's workgroup-hub lookup: the workflows and dictionaries of the
// hub through the Notifier, initialised only for one lookup; the host elements
// disabled meanwhile; the list operations and the folder browse buttons.
#include <optional>

#include "Common/QORLIB/clsQORBrowse.h"
#include "Common/QORPDFCtl/QORPdf3.h"
#include "Common/QORPDFCtl/QORPdfCtl4Strings.h"
#include "Notifier/NotifierTypes.h"
#include "Platform/Forms/ModalDriver.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace qorpdfctl {

void QORPdf3::txtWorkgroupHub_Change() {
  // A lookup waits with the message loop running (the host's events, the hub's
  // folder watches stopping), so a person's next keys change the box meanwhile.
  // That change is left to the lookup under way, which looks the box up again
  // when it is done: the hub's notifier is never entered twice.
  if (lookupDepth_ > 0) return;
  const bool outer = ++lookupDepth_ == 1;
  bool saved = false;
  int line = 0;
  try {
    line = 1;
    if (outer) forms::screen().setMousePointer(forms::pointer::Hourglass);
    line = 2;
    if (!loading_ && outer) {
      saved = true;
      DisableHubSearchElements();
    }
    for (std::string hub = txtWorkgroupHub->Text(); hub != front_->get_WorkgroupHub(); hub = txtWorkgroupHub->Text()) {
      line = 3;
      front_->put_WorkgroupHub(hub);
      RaiseChange();
      forms::DoEvents();
      line = 4;
      notifier_->NotifierInitialize(rt::trim(hub), lastStatus_);
      if (lastStatus_ != notifier::NE_SUCCESS) {
        // The lists must not keep the workflows of the hub before.
        showPlaceholders();
      } else {
        line = 5;
        fillHubList(*cmbDictionary, &notifier::ICaptureNotifier::EnumerateDictionaries);
        line = 6;
        fillHubList(*cmbWorkflow, &notifier::ICaptureNotifier::EnumerateWorkflows);
      }
      notifier_->NotifierUninitialize(lastStatus_);
    }
    line = 7;
    notifier_->NotifierUninitialize(lastStatus_);
    line = 8;
    if (saved) RestoreHubSearchElements();
    if (outer) forms::screen().setMousePointer(forms::pointer::Default);
    --lookupDepth_;
  } catch (const rt::Error& e) {
    --lookupDepth_;
    if (saved) {
      try {
        RestoreHubSearchElements();
      } catch (const rt::Error&) {
        // The failure below is the one to report.
      }
    }
    if (outer) forms::screen().setMousePointer(forms::pointer::Default);
    // No caller can receive an error of a handler: it goes to the host's Error event.
    raiseError(e.number(), "Line #: " + std::to_string(line) + "; " + e.description(),
               "QORPdf3.txtWorkgroupHub_Change");
  }
}

void QORPdf3::refreshHubLists() {
  notifier_->NotifierInitialize(front_->get_WorkgroupHub(), lastStatus_);
  if (lastStatus_ == notifier::NE_SUCCESS) {
    // The stored choices are selected again in the lists the hub gave.
    if (fillHubList(*cmbDictionary, &notifier::ICaptureNotifier::EnumerateDictionaries)) {
      SelectComboText(*cmbDictionary, front_->get_Dictionary());
    }
    if (fillHubList(*cmbWorkflow, &notifier::ICaptureNotifier::EnumerateWorkflows)) {
      SelectComboText(*cmbWorkflow, front_->get_Workflow());
    }
    return;
  }
  int32_t messageId = text::InternalError;
  if (lastStatus_ == notifier::NE_HUBACCESSERROR) messageId = text::HubUnreachable;
  if (lastStatus_ == notifier::NE_INVALIDHUB) messageId = text::HubInvalid;
  textError().show(lastStatus_, strings().load(messageId), "");
  showPlaceholders();
}

bool QORPdf3::fillHubList(forms::ComboBox& list, HubLister lister) {
  std::optional<std::string> items;
  ((*notifier_).*lister)(items, lastStatus_);
  const bool listed = lastStatus_ == notifier::NE_SUCCESS;
  FillComboFromList(list, listed ? items.value_or("") : "");
  return listed;
}

void QORPdf3::showPlaceholders() {
  FillComboFromList(*cmbDictionary, "");
  FillComboFromList(*cmbWorkflow, "");
}

void QORPdf3::FillComboFromList(forms::ComboBox& list, const std::string& hubList) {
  list.Clear();
  if (hubList.empty()) {
    list.AddItem(strings().load(text::HubPlaceholder));
    list.setListIndex(0);
    return;
  }
  try {
    size_t start = 0;
    for (;;) {
      const size_t bar = hubList.find('|', start);
      std::string piece = hubList.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (piece.empty()) break;
      // A dictionary file shows without its extension.
      const size_t point = piece.find('.');
      if (point != std::string::npos && point != 0) piece.resize(point);
      list.AddItem(piece);
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  } catch (const rt::Error&) {
    // What was added stays; the first item is selected below.
  }
  if (list.ListCount() > 0) list.setListIndex(0);
}

void QORPdf3::SelectComboText(forms::ComboBox& list, const std::string& text) {
  // Every item tried is selected as a person would, so its handler runs.
  for (int32_t i = 0; i < list.ListCount(); ++i) {
    list.setListIndex(i);
    if (list.List(i) == text) return;
  }
  if (list.ListCount() > 0) list.setListIndex(0);
}

void QORPdf3::DisableHubSearchElements() {
  savedStates_.clear();
  for (const rt::Variant& element : registered_) {
    rt::Object* o = rt::objectAs<rt::Object>(element);
    if (!o) rt::raise(rt::err::ObjectNotSet);
    savedStates_.push_back(rt::CBool(rt::getProperty(o, "Enabled")) ? 1 : 0);
    rt::setProperty(o, "Enabled", rt::Variant(false));
  }
}

void QORPdf3::RestoreHubSearchElements() {
  std::vector<int> states;
  states.swap(savedStates_);
  for (size_t i = 0; i < states.size() && i < registered_.size(); ++i) {
    if (states[i] == 1) rt::setProperty(rt::objectAs<rt::Object>(registered_[i]), "Enabled", rt::Variant(true));
  }
}

void QORPdf3::browse(forms::CommandButton& button, forms::TextBox& box, int32_t titleId) {
  try {
    auto dialog = rt::queryInterface<qorlib::_clsQORBrowse>(rt::CreateObject(qorlib::kProgIdQORBrowse));
    dialog->put_Owner(button.hWnd());
    dialog->put_EditBox(true);
    dialog->put_Title(strings().load(titleId));
    dialog->Browse();
    const std::string path = dialog->get_Path();
    if (!path.empty()) box.setText(path);
    box.setSelStart(static_cast<int32_t>(box.Text().size()));
    box.SetFocus();
  } catch (const rt::Error& e) {
    raiseError(e.number(), e.description(), panelSource(button.Name() + "_Click()"));
  }
}

}  // namespace qorpdfctl
