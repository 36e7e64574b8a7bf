// What a person changes in the main window: the two changed flags, the custom
// properties (with the dialog frmCustom), links added through the grid's Add
// button, Apply and Revert.
//
// Apply checks every field first and then writes the batch class's allow-non-image
// flag and the release setup in one transaction of the admin database: a failure
// at any step leaves the capture database as it was. A document class without a
// release setup has only the batch class's flag to apply.
#include <algorithm>
#include <cstdint>

#include "Common/QORLIB/clsQORLog.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Secrets.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/Path.h"
#include "Platform/System/Machine.h"
#include "Tools/ZUDViewer-OC5/ZudViewerStrings.h"
#include "Tools/ZUDViewer-OC5/frmMain.h"

namespace zudviewer {
namespace {

constexpr int16_t kChecked = 1;
constexpr int16_t kPointerHourglass = 11;
constexpr int32_t kUndefinedLink = -1;  // VRK_REL_UNDEFINED_LINK

// The trace of an Apply: QorLib4's trace log, which masks secret values by name.
// A trace that cannot be written never stops the Apply.
class ApplyTrace {
 public:
  ApplyTrace() {
    try {
      log_ = rt::CreateObjectAs<qorlib::_clsQORLog>(qorlib::kProgIdQORLog);
      log_->FunctionAutoLog("frmMain.ApplyChanges");
    } catch (const rt::Error&) {
      log_ = nullptr;
    }
  }
  void variable(const std::string& name, const rt::Variant& value) {
    if (!log_) return;
    try {
      log_->VariableLog(name, value);
    } catch (const rt::Error&) {
    }
  }

 private:
  rt::Ref<qorlib::_clsQORLog> log_;
};

// The text with %1, %2 replaced.
std::string filled(std::string text, const std::string& one, const std::string& two) {
  auto put = [&text](const std::string& mark, const std::string& with) {
    if (size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), with);
  };
  put("%1", one);
  put("%2", two);
  return text;
}

}  // namespace

void frmMain::wireEditing() {
  linksEvents_ = rt::make<qorlinks::QORLinksEvents>();
  linksEvents_->Change = [this] { SetSetupDirty(true); };
  linksEvents_->QueryAdd = [this](bool& cancel) { QORLinks1_QueryAdd(cancel); };
  // A failure inside the grid's own handlers (keys, menus, buttons) reaches the
  // person through the window's error report instead of vanishing.
  linksEvents_->Error = [this](int32_t& number, std::string& text, std::string& source, int16_t&) {
    ShowError(rt::Error(number, source, text));
  };
  links()->Advise(linksEvents_);

  chkAllowNonImage.Click = [this] { SetBatchDefDirty(true); };
  chkSkipFirstPage.Click = [this] { SetSetupDirty(true); };
  cmbImageType.Click = [this] { SetSetupDirty(true); };
  for (forms::TextBox* t : {&txtConnectString, &txtImageFilePath, &txtPassword, &txtStorageType, &txtTableName,
                            &txtTextFilePath, &txtUserName}) {
    t->Change = [this] { SetSetupDirty(true); };
  }
  // A secret cannot be seen, so it is not edited in part: entering its box selects
  // the whole text, and what is typed replaces it.
  for (forms::TextBox* t : {&txtConnectString, &txtPassword, &txtCustomValue}) {
    t->GotFocus = [t] {
      if (!t->Secret()) return;
      t->setSelStart(0);
      t->setSelLength(rt::len(t->Text()));
    };
  }
  cmbCustomKey.Click = [this] { guarded([this] { cmbCustomKey_Click(); }); };
  txtCustomValue.Change = [this] { txtCustomValue_Change(); };
  cmdAdd.Click = [this] { guarded([this] { cmdAdd_Click(); }); };
  cmdDelete.Click = [this] { guarded([this] { cmdDelete_Click(); }); };
  cmdApply.Click = [this] { guarded([this] { cmdApply_Click(); }); };
  cmdCancelChanges.Click = [this] { guarded([this] { cmdCancelChanges_Click(); }); };
}

// ---- Changed flags ----

void frmMain::SetSetupDirty(bool b) {
  cmdApply.setEnabled(b || m_bBatchDefDirty);
  cmdCancelChanges.setEnabled(b || m_bBatchDefDirty);
  m_bSetupDirty = b;
}

void frmMain::SetBatchDefDirty(bool b) {
  cmdApply.setEnabled(b || m_bSetupDirty);
  cmdCancelChanges.setEnabled(b || m_bSetupDirty);
  m_bBatchDefDirty = b;
}

// ---- Custom properties ----

void frmMain::showCustomValue(const std::string& value) {
  txtCustomValue.setSecret(rt::isSecretName(cmbCustomKey.Text()) || rt::isSecretValue(value));
  txtCustomValue.setText(value);
}

void frmMain::cmbCustomKey_Click() {
  const int32_t at = cmbCustomKey.ListIndex();
  // A key just added has no value beside it yet: the caller shows it.
  if (cmbCustomKey.Text().empty() || at >= cmbCustomValue.ListCount()) return;
  showCustomValue(cmbCustomValue.List(at));
}

void frmMain::txtCustomValue_Change() {
  const int32_t at = cmbCustomKey.ListIndex();
  if (at >= 0 && at < cmbCustomValue.ListCount()) {
    cmbCustomValue.setList(at, txtCustomValue.Text());
    // A value that turns out to carry a credential is hidden from now on.
    if (rt::isSecretValue(txtCustomValue.Text())) txtCustomValue.setSecret(true);
  }
  SetSetupDirty(true);
}

void frmMain::updateCustomEnabling() {
  const int32_t keys = cmbCustomKey.ListCount();
  cmbCustomKey.setEnabled(keys >= 2);
  txtCustomValue.setEnabled(keys >= 1);
  cmdDelete.setEnabled(keys >= 1);
}

// Keys differing only in letter case would be one property to a person but two to
// the release setup, and the later one would silently win: such a key replaces
// the existing entry in its place, after asking.
bool frmMain::addCustomProperty(const std::string& key, const std::string& value) {
  for (int32_t i = 0; i < cmbCustomKey.ListCount(); ++i) {
    const std::string& existing = cmbCustomKey.List(i);
    if (rt::lcase(existing) != rt::lcase(key)) continue;
    if (sys::dialogs().messageBox(filled(loadText(ids::DuplicateKey), key, existing),
                                  sys::mb::YesNo | sys::mb::Exclamation, kProgramTitle) != sys::mb::Yes) {
      return false;
    }
    cmbCustomKey.setList(i, key);
    cmbCustomKey.setListIndex(i);
    showCustomValue(value);
    return true;
  }
  cmbCustomKey.AddItem(key);
  cmbCustomKey.setListIndex(cmbCustomKey.findExact(key));
  cmbCustomValue.AddItem(value);
  showCustomValue(value);
  return true;
}

void frmMain::cmdAdd_Click() {
  custom_ = rt::make<frmCustom>();
  struct UnloadAfter {
    frmMain& self;
    ~UnloadAfter() {
      try {
        forms::Unload(*self.custom_);
      } catch (const rt::Error&) {
      }
      self.custom_ = nullptr;
    }
  } unloadAfter{*this};
  if (custom_->ShowForm() && addCustomProperty(custom_->Key, custom_->Value)) SetSetupDirty(true);
  updateCustomEnabling();
}

void frmMain::cmdDelete_Click() {
  if (cmbCustomKey.ListCount() == 0) rt::raise(zud::kWrapperError, "frmMain.cmdDelete_Click", loadText(ids::NothingToDelete));
  const int32_t at = cmbCustomKey.ListIndex();
  if (at >= 0) {
    cmbCustomValue.RemoveItem(at);
    cmbCustomKey.RemoveItem(at);
  }
  const int32_t keys = cmbCustomKey.ListCount();
  cmbCustomKey.setEnabled(keys >= 2);
  txtCustomValue.setEnabled(keys >= 1);
  if (keys > 0) {
    cmbCustomKey.setListIndex(0);
    showCustomValue(cmbCustomValue.List(0));
    cmdDelete.setEnabled(true);
  } else {
    txtCustomValue.setText("");
    txtCustomValue.setSecret(false);
    cmdDelete.setEnabled(false);
  }
  SetSetupDirty(true);
}

// ---- Links ----

void frmMain::QORLinks1_QueryAdd(bool& cancel) {
  cancel = true;
  try {
    const int16_t count = rt::CInt(callGrid(qorlinks::dispid::LinkCount, rt::InvokeKind::PropertyGet));
    // Titled with the program's file name without its extension.
    std::string title = sys::fileNameOf(sys::runningProgramPath());
    if (size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.erase(dot);
    std::optional<std::string> answer = sys::dialogs().inputBox(loadText(ids::NewDestinationPrompt), title,
                                                                loadText(ids::New) + std::to_string(count));
    if (!answer || answer->empty()) return;
    callGrid(qorlinks::dispid::Add, rt::InvokeKind::Method,
             {rt::Variant(std::string()), rt::Variant(kUndefinedLink), rt::Variant(*answer), rt::Variant(*answer)});
    const int16_t last = rt::CInt(callGrid(qorlinks::dispid::LinkCount, rt::InvokeKind::PropertyGet)) - 1;
    callGrid(qorlinks::dispid::EnsureVisible, rt::InvokeKind::Method, {rt::Variant(last)});
  } catch (const rt::Error& e) {
    ShowError(e);
  }
}

// ---- Apply and Revert ----

// The storage type as a whole number: optional blanks, an optional sign and decimal
// digits, within 32 bits. Anything else ("2.5", "1e3", "&H10", a number conversion
// would round or read in another notation) is named to the person, who is taken to
// the box, and nothing is stored.
int32_t frmMain::storageTypeEntered() {
  const std::string text = rt::trim(txtStorageType.Text());
  size_t digitsAt = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  bool whole = text.size() > digitsAt;
  int64_t value = 0;
  for (size_t i = digitsAt; whole && i < text.size(); ++i) {
    whole = text[i] >= '0' && text[i] <= '9';
    if (whole) value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
  }
  if (digitsAt == 1 && text[0] == '-') value = -value;
  if (!whole || value < INT32_MIN || value > INT32_MAX) {
    if (txtStorageType.canReceiveFocus()) txtStorageType.SetFocus();
    rt::raise(zud::kWrapperError, "frmMain.ApplyChanges", loadText(ids::StorageTypeNotNumber));
  }
  return static_cast<int32_t>(value);
}

void frmMain::ApplyChanges() {
  ShowLog(loadText(ids::StartingApply));
  forms::screen().setMousePointer(kPointerHourglass);
  ApplyTrace trace;

  const bool allowNonImage = chkAllowNonImage.Value() == kChecked;
  if (!setupShown_) {
    // A document class without a release setup (or one that could not be opened):
    // only the batch class's flag is there to apply.
    trace.variable("AllowNonImage", rt::Variant(allowNonImage));
    m_oOrvane->ActiveBatchDef->put_AllowNonImage(allowNonImage);
    finishApply();
    return;
  }

  // Everything that can be refused is read and checked before anything is written.
  const int32_t storageType = storageTypeEntered();
  const int32_t imageAt = cmbImageType.ListIndex();

  // The new setup data object holds everything in memory until its Commit.
  rt::Ref<orvane::ReleaseSetupData> data = m_oOrvane->CreateSetupDataObject();
  rt::Ref<orvane::ReleaseLinks> links = data->Links();
  links->RemoveAll();
  callGrid(qorlinks::dispid::AutoSave, rt::InvokeKind::Method,
           {rt::Variant(links), rt::Variant(std::string())});
  rt::Ref<orvane::ReleaseCustomProperties> properties = data->CustomProperties();
  properties->RemoveAll();
  for (int32_t i = 0; i < cmbCustomKey.ListCount(); ++i) {
    properties->Add(cmbCustomKey.List(i), cmbCustomValue.List(i));
    trace.variable(cmbCustomKey.List(i), rt::Variant(cmbCustomValue.List(i)));
  }
  data->put_ConnectString(txtConnectString.Text());
  data->put_ImageFilePath(txtImageFilePath.Text());
  if (imageAt >= 0) data->put_ImageType(cmbImageType.ItemData(imageAt));
  data->put_Password(txtPassword.Text());
  data->put_StorageType(storageType);
  data->put_TableName(txtTableName.Text());
  data->put_TextFilePath(txtTextFilePath.Text());
  data->put_UserName(txtUserName.Text());
  data->put_SkipFirstPage(chkSkipFirstPage.Value() == kChecked ? -1 : 0);
  trace.variable("AllowNonImage", rt::Variant(allowNonImage));
  // The connection string counts as a secret whatever it holds.
  trace.variable("ConnectString",
                 rt::Variant(std::string(txtConnectString.Text().empty() ? "" : rt::kSecretMask)));
  trace.variable("Password", rt::Variant(txtPassword.Text()));
  trace.variable("StorageType", rt::Variant(storageType));

  // One transaction: the batch class's flag and the setup are written together.
  rt::Ref<orvane::AdminDatabase> admin = m_oOrvane->adminDatabase();
  const bool ownTransaction = !admin->InTrans();
  if (ownTransaction) admin->BeginTrans();
  try {
    m_oOrvane->ActiveBatchDef->put_AllowNonImage(allowNonImage);
    data->Commit();
    if (ownTransaction) admin->CommitTrans();
  } catch (...) {
    if (ownTransaction && admin->InTrans()) admin->RollbackTrans();
    throw;
  }
  data = nullptr;
  finishApply();
}

void frmMain::finishApply() {
  if (chkAutoPublish.Value() == kChecked) {
    ShowLog(loadText(ids::StartingPublish));
    m_oOrvane->PublishBatchDef();
  }
  ShowLog(loadText(ids::ApplyComplete));
  StartLogTimer();
}

void frmMain::cmdApply_Click() {
  ApplyChanges();
  SetSetupDirty(false);
  SetBatchDefDirty(false);
}

void frmMain::cmdCancelChanges_Click() {
  SetSetupDirty(false);
  SetBatchDefDirty(false);
  cmbBatch_Click();
}

}  // namespace zudviewer
