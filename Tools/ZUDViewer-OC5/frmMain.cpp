// The main window's design, start-up, the three selection lists, loading a release
// setup into the window, clearing it, captions, the log line, the error report and
// closing. Editing, Apply and Revert are in frmMainEdit.cpp.
#include "Tools/ZUDViewer-OC5/frmMain.h"

#include "Platform/Forms/PropertyBag.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Secrets.h"
#include "Platform/System/DialogService.h"
#include "Tools/ZUDViewer-OC5/ZudViewerStrings.h"
#include "Tools/ZudRunner-OC5/WrapperHelpers.h"

namespace zudviewer {
namespace {

using orvane::ReleaseSetup;
using zud::detail::objectsOf;

// Check box values and mouse pointers of the forms runtime.
constexpr int16_t kUnchecked = 0, kChecked = 1, kGrayed = 2;
constexpr int16_t kPointerDefault = 0, kPointerHourglass = 11;
constexpr int32_t kEraseLogMs = 5000;

// The links grid as this window stores its design: own captions (no numbering),
// no Delete All button, caption column and title shown, unsorted, no limit.
rt::Ref<forms::PropertyBag> linksDesign() {
  auto bag = rt::make<forms::PropertyBag>();
  bag->WriteProperty("AutoCaptionSeq", rt::Variant(false));
  bag->WriteProperty("VisibleButtons", rt::Variant(true));
  bag->WriteProperty("VisibleButtonAdd", rt::Variant(true));
  bag->WriteProperty("VisibleButtonDelete", rt::Variant(true));
  bag->WriteProperty("VisibleButtonDeleteAll", rt::Variant(false));
  bag->WriteProperty("VisibleButtonMove", rt::Variant(true));
  bag->WriteProperty("VisibleCaptionColumn", rt::Variant(true));
  bag->WriteProperty("VisibleTitle", rt::Variant(true));
  bag->WriteProperty("Sorted", rt::Variant(false));
  bag->WriteProperty("MaxLinks", rt::Variant(int16_t{-1}));
  bag->WriteProperty("TextConstantMaxLength", rt::Variant(int16_t{254}));
  bag->WriteProperty("LinkCaptionWidth", rt::Variant(int16_t{2400}));
  bag->WriteProperty("LinkCaption", rt::Variant(std::string("LinkCaption")));
  bag->WriteProperty("LinkText", rt::Variant(std::string("LinkText")));
  bag->WriteProperty("FillToMaxRows", rt::Variant(true));
  bag->WriteProperty("Enabled", rt::Variant(true));
  return bag;
}

}  // namespace

rt::Variant frmMain::callGrid(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant> args) {
  return QORLinks1.invoke(dispid, kind, args);
}

void frmMain::guarded(const std::function<void()>& procedure) {
  try {
    procedure();
  } catch (const rt::Error& e) {
    ShowError(e);
  }
}

frmMain::frmMain(std::function<rt::Ref<zud::clsOrvaneWrapper>()> wrapperSource)
    : Label1(add<forms::Label>("Label1")),
      cmbBatch(add<forms::ComboBox>("cmbBatch")),
      Label2(add<forms::Label>("Label2")),
      cmbDocument(add<forms::ComboBox>("cmbDocument")),
      Label6(add<forms::Label>("Label6")),
      cmbRelease(add<forms::ComboBox>("cmbRelease")),
      cmbRelSetupID(add<forms::ComboBox>("cmbRelSetupID")),
      chkAutoPublish(add<forms::CheckBox>("chkAutoPublish")),
      chkAllowNonImage(add<forms::CheckBox>("chkAllowNonImage")),
      Frame1(add<forms::Frame>("Frame1")),
      QORLinks1(forms::siteUserControl(*this, qorlinks::kProgIdQORLinks, "QORLinks1", linksDesign().get(), &Frame1)),
      Frame2(add<forms::Frame>("Frame2")),
      Label3(add<forms::Label>("Label3", &Frame2)),
      cmbCustomKey(add<forms::ComboBox>("cmbCustomKey", &Frame2)),
      cmbCustomValue(add<forms::ComboBox>("cmbCustomValue", &Frame2)),
      Label4(add<forms::Label>("Label4", &Frame2)),
      txtCustomValue(add<forms::TextBox>("txtCustomValue", &Frame2)),
      cmdAdd(add<forms::CommandButton>("cmdAdd", &Frame2)),
      cmdDelete(add<forms::CommandButton>("cmdDelete", &Frame2)),
      Frame3(add<forms::Frame>("Frame3")),
      lblBatchDefDescription(add<forms::Label>("lblBatchDefDescription", &Frame3)),
      txtBatchDefDescription(add<forms::TextBox>("txtBatchDefDescription", &Frame3)),
      lblBatchDefName(add<forms::Label>("lblBatchDefName", &Frame3)),
      txtBatchDefName(add<forms::TextBox>("txtBatchDefName", &Frame3)),
      lblBatchFields(add<forms::Label>("lblBatchFields", &Frame3)),
      cmbBatchFields(add<forms::ComboBox>("cmbBatchFields", &Frame3)),
      lblBatchVariableNames(add<forms::Label>("lblBatchVariableNames", &Frame3)),
      cmbBatchVariableNames(add<forms::ComboBox>("cmbBatchVariableNames", &Frame3)),
      lblConnectString(add<forms::Label>("lblConnectString", &Frame3)),
      txtConnectString(add<forms::TextBox>("txtConnectString", &Frame3)),
      lblDocClassName(add<forms::Label>("lblDocClassName", &Frame3)),
      txtDocClassName(add<forms::TextBox>("txtDocClassName", &Frame3)),
      lblImageFilePath(add<forms::Label>("lblImageFilePath", &Frame3)),
      txtImageFilePath(add<forms::TextBox>("txtImageFilePath", &Frame3)),
      lblImageType(add<forms::Label>("lblImageType", &Frame3)),
      cmbImageType(add<forms::ComboBox>("cmbImageType", &Frame3)),
      lblIndexFields(add<forms::Label>("lblIndexFields", &Frame3)),
      cmbIndexFields(add<forms::ComboBox>("cmbIndexFields", &Frame3)),
      lblPassword(add<forms::Label>("lblPassword", &Frame3)),
      txtPassword(add<forms::TextBox>("txtPassword", &Frame3)),
      lblStorageType(add<forms::Label>("lblStorageType", &Frame3)),
      txtStorageType(add<forms::TextBox>("txtStorageType", &Frame3)),
      lblTableName(add<forms::Label>("lblTableName", &Frame3)),
      txtTableName(add<forms::TextBox>("txtTableName", &Frame3)),
      lblTextFilePath(add<forms::Label>("lblTextFilePath", &Frame3)),
      txtTextFilePath(add<forms::TextBox>("txtTextFilePath", &Frame3)),
      lblUserName(add<forms::Label>("lblUserName", &Frame3)),
      txtUserName(add<forms::TextBox>("txtUserName", &Frame3)),
      chkNew(add<forms::CheckBox>("chkNew", &Frame3)),
      chkSkipFirstPage(add<forms::CheckBox>("chkSkipFirstPage", &Frame3)),
      chkSupportsNonImage(add<forms::CheckBox>("chkSupportsNonImage", &Frame3)),
      chkRemainLoaded(add<forms::CheckBox>("chkRemainLoaded", &Frame3)),
      lblRelVer(add<forms::Label>("lblRelVer", &Frame3)),
      txtRelVer(add<forms::TextBox>("txtRelVer", &Frame3)),
      lblSetupVer(add<forms::Label>("lblSetupVer", &Frame3)),
      txtSetupVer(add<forms::TextBox>("txtSetupVer", &Frame3)),
      cmdApply(add<forms::CommandButton>("cmdApply")),
      cmdCancelChanges(add<forms::CommandButton>("cmdCancelChanges")),
      cmdExit(add<forms::CommandButton>("cmdExit")),
      lblLog(add<forms::Label>("lblLog")),
      tmrEraseLog(add<forms::Timer>("tmrEraseLog")),
      mnuFile(add<forms::Menu>("mnuFile")),
      mnuFileExit(add<forms::Menu>("mnuFileExit", &mnuFile)),
      wrapperSource_(std::move(wrapperSource)) {
  // ---- Design ----
  setCaption("ZUDViewer");
  setBorderStyle(forms::borderStyle::FixedSingle);
  setMaxButton(false);
  setStartUpPosition(forms::startUpPosition::CenterScreen);
  setClientSize(12000, 9360);

  Label1.Move(120, 150, 960, 255);
  cmbBatch.Move(1080, 120, 3900, 315);
  Label2.Move(6480, 150, 1020, 255);
  cmbDocument.Move(7500, 120, 4380, 315);
  Label6.Move(120, 570, 960, 255);
  cmbRelease.Move(1080, 540, 3900, 315);
  cmbRelSetupID.Move(1080, 540, 1200, 315);
  cmbRelSetupID.setVisible(false);
  chkAutoPublish.Move(5160, 555, 1320, 285);
  chkAllowNonImage.Move(7500, 555, 4380, 285);
  for (forms::ComboBox* c : {&cmbBatch, &cmbDocument, &cmbRelease, &cmbRelSetupID, &cmbCustomKey, &cmbCustomValue,
                             &cmbBatchFields, &cmbBatchVariableNames, &cmbImageType, &cmbIndexFields}) {
    c->setStyle(forms::comboStyle::DropDownList);
  }

  // Links on the left, custom properties below them, standard properties on the right.
  Frame1.Move(120, 1020, 6240, 5160);
  QORLinks1.Move(120, 300, 6000, 4740);
  Frame2.Move(120, 6300, 6240, 1620);
  Label3.Move(120, 330, 720, 255);
  cmbCustomKey.Move(840, 300, 3480, 315);
  cmdAdd.Move(4440, 285, 780, 345);
  cmdDelete.Move(5340, 285, 780, 345);
  cmbCustomValue.Move(840, 300, 1200, 315);
  cmbCustomValue.setVisible(false);
  Label4.Move(120, 810, 720, 255);
  txtCustomValue.Move(840, 780, 5280, 315);

  Frame3.Move(6480, 1020, 5400, 6900);
  struct Row {
    forms::Label* label;
    forms::Control* field;
  };
  const Row rows[] = {{&lblBatchDefDescription, &txtBatchDefDescription},
                      {&lblBatchDefName, &txtBatchDefName},
                      {&lblBatchFields, &cmbBatchFields},
                      {&lblBatchVariableNames, &cmbBatchVariableNames},
                      {&lblConnectString, &txtConnectString},
                      {&lblDocClassName, &txtDocClassName},
                      {&lblImageFilePath, &txtImageFilePath},
                      {&lblImageType, &cmbImageType},
                      {&lblIndexFields, &cmbIndexFields},
                      {&lblPassword, &txtPassword},
                      {&lblStorageType, &txtStorageType},
                      {&lblTableName, &txtTableName},
                      {&lblTextFilePath, &txtTextFilePath},
                      {&lblUserName, &txtUserName}};
  int32_t y = 300;
  for (const Row& r : rows) {
    r.label->Move(120, y + 30, 1860, 255);
    r.field->Move(2040, y, 3240, 315);
    y += 360;
  }
  chkNew.Move(2040, y, 1500, 285);
  chkSkipFirstPage.Move(3600, y, 1680, 285);
  y += 360;
  chkSupportsNonImage.Move(120, y, 2520, 285);
  chkRemainLoaded.Move(2760, y, 2520, 285);
  chkSupportsNonImage.setCaption("Supports non-image files");
  chkRemainLoaded.setCaption("Remain loaded");
  y += 360;
  lblRelVer.Move(120, y + 30, 1860, 255);
  txtRelVer.Move(2040, y, 3240, 315);
  y += 360;
  lblSetupVer.Move(120, y + 30, 1860, 255);
  txtSetupVer.Move(2040, y, 3240, 315);
  // Shown only, never written: disabled in the design.
  for (forms::Control* c : std::initializer_list<forms::Control*>{&txtBatchDefDescription, &txtBatchDefName,
                                                                  &txtDocClassName, &chkNew, &chkSupportsNonImage,
                                                                  &chkRemainLoaded, &txtRelVer, &txtSetupVer}) {
    c->setEnabled(false);
  }
  // Secrets show the fixed mask and are typed without echo.
  txtPassword.setSecret(true);
  txtConnectString.setSecret(true);

  cmdApply.Move(6480, 8100, 1500, 375);
  cmdCancelChanges.Move(8100, 8100, 2220, 375);
  cmdExit.Move(10440, 8100, 1440, 375);
  cmdApply.setEnabled(false);
  cmdCancelChanges.setEnabled(false);
  lblLog.Move(120, 8640, 11760, 255);
  chkAutoPublish.setValue(kChecked);
  tmrEraseLog.setInterval(kEraseLogMs);
  tmrEraseLog.setEnabled(true);

  // ---- Handlers ----
  Load = [this] { Form_Load(); };
  QueryUnload = [this](int16_t& cancel, int16_t mode) { Form_QueryUnload(cancel, mode); };
  Unload = [this](int16_t& cancel) { Form_Unload(cancel); };
  cmbBatch.Click = [this] { guarded([this] { cmbBatch_Click(); }); };
  cmbDocument.Click = [this] { guarded([this] { cmbDocument_Click(); }); };
  cmbRelease.Click = [this] { guarded([this] { cmbRelease_Click(); }); };
  tmrEraseLog.TimerEvent = [this] { tmrEraseLog_Timer(); };
  cmdExit.Click = [this] { guarded([this] { forms::Unload(*this); }); };
  mnuFileExit.Click = [this] { guarded([this] { forms::Unload(*this); }); };
  endProgram = [this] {
    if (custom_) custom_->Hide();
    Hide();
  };
  wireEditing();
}

frmMain::~frmMain() { dropWrapper(); }

void frmMain::dropWrapper() {
  if (m_oOrvane) m_oOrvane->Log.disconnect(logConnection_);
  m_oOrvane = nullptr;
}

rt::Ref<qorlinks::_QORLinks> frmMain::links() const {
  return rt::queryInterface<qorlinks::_QORLinks>(rt::Ref<rt::Object>(&QORLinks1));
}

// ---- Start-up ----

void frmMain::Form_Load() {
  try {
    LoadCaptions();
    m_oOrvane = wrapperSource_();
    // Lines the wrapper wrote while it was made reached nobody; from now on they show.
    logConnection_ = m_oOrvane->Log.connect([this](const std::string& line) { m_oOrvane_Log(line); });
    if (!m_oOrvane->ActiveBatchDef) rt::raise(zud::kWrapperError, "frmMain.Form_Load", loadText(ids::NoBatchClasses));
    FillBatchList();
    FillDocumentList();
    FillReleaseList();
    SetSetupDirty(false);
    SetBatchDefDirty(false);
  } catch (const rt::Error& e) {
    if (e.number() == zud::kWrapperError) {
      sys::dialogs().messageBox(loadText(ids::NoBatchClasses), sys::mb::Critical, kFileDescription);
      quitProgram();
      return;
    }
    ShowError(e);
  }
}

void frmMain::LoadCaptions() {
  setCaption(loadText(ids::ProgramTitle));
  cmdCancelChanges.setCaption(loadText(ids::Revert));
  chkAutoPublish.setCaption(loadText(ids::AutoPublish));
  Frame3.setCaption(loadText(ids::StandardProperties));
  chkSkipFirstPage.setCaption(loadText(ids::SkipFirstPage));
  chkNew.setCaption(loadText(ids::New));
  lblUserName.setCaption(loadText(ids::UserName));
  lblPassword.setCaption(loadText(ids::Password));
  lblStorageType.setCaption(loadText(ids::StorageType));
  lblTableName.setCaption(loadText(ids::TableName));
  lblTextFilePath.setCaption(loadText(ids::TextFilePath));
  lblBatchDefName.setCaption(loadText(ids::BatchDefName));
  lblBatchFields.setCaption(loadText(ids::BatchFields));
  lblBatchVariableNames.setCaption(loadText(ids::BatchVariableNames));
  lblConnectString.setCaption(loadText(ids::ConnectString));
  lblDocClassName.setCaption(loadText(ids::DocClassName));
  lblImageFilePath.setCaption(loadText(ids::ImageFilePath));
  lblImageType.setCaption(loadText(ids::ImageType));
  lblRelVer.setCaption(loadText(ids::ReleaseVersion));
  lblSetupVer.setCaption(loadText(ids::SetupVersion));
  lblIndexFields.setCaption(loadText(ids::IndexFields));
  lblBatchDefDescription.setCaption(loadText(ids::BatchDefDescription));
  Frame2.setCaption(loadText(ids::CustomProperties));
  cmdDelete.setCaption(loadText(ids::Delete));
  cmdAdd.setCaption(loadText(ids::Add));
  Label4.setCaption(loadText(ids::Value));
  Label3.setCaption(loadText(ids::Key));
  Frame1.setCaption(loadText(ids::Links));
  cmdExit.setCaption(loadText(ids::Exit));
  cmdApply.setCaption(loadText(ids::Apply));
  Label6.setCaption(loadText(ids::ReleaseLabel));
  Label2.setCaption(loadText(ids::DocumentLabel));
  Label1.setCaption(loadText(ids::BatchLabel));
  mnuFile.setCaption(loadText(ids::MenuFile));
  mnuFileExit.setCaption(loadText(ids::MenuExit));
  chkAllowNonImage.setCaption(loadText(ids::AllowNonImage));
}

// ---- The three lists ----

void frmMain::FillBatchList() {
  cmbBatch.Clear();
  for (const auto& def : objectsOf<orvane::BatchDef>(m_oOrvane->BatchDefCol())) cmbBatch.AddItem(def->get_Name());
  if (cmbBatch.ListCount() > 0) {
    cmbBatch.setEnabled(true);
    cmbBatch.setListIndex(0);
    m_oOrvane->SetActiveBatchDef(cmbBatch.Text());
  } else {
    cmbBatch.setEnabled(false);
  }
}

void frmMain::askToApply(bool batchFlagToo) {
  if (!m_bSetupDirty && !(batchFlagToo && m_bBatchDefDirty)) return;
  if (sys::dialogs().messageBox(loadText(ids::UnsavedApply), sys::mb::YesNo | sys::mb::Question, kProgramTitle) ==
      sys::mb::Yes) {
    ApplyChanges();  // a failure stops the choice that asked
  }
  // Applied, or dropped with No.
  SetSetupDirty(false);
  if (batchFlagToo) SetBatchDefDirty(false);
}

void frmMain::askToApplyOrGoBack(forms::ComboBox& list, int32_t shown, bool batchFlagToo) {
  try {
    askToApply(batchFlagToo);
  } catch (const rt::Error&) {
    // The changes could not be applied, so the setup they belong to stays on show:
    // the list goes back to it instead of naming a choice that was never loaded.
    if (shown >= 0) {
      restoringChoice_ = true;
      list.setListIndex(shown);
      restoringChoice_ = false;
    }
    throw;
  }
}

void frmMain::cmbBatch_Click() {
  if (restoringChoice_) return;
  // The question comes while the loaded setup is still the wrapper's active one.
  askToApplyOrGoBack(cmbBatch, cmbBatch.findExact(m_oOrvane->ActiveBatchDef->get_Name()), true);
  m_oOrvane->SetActiveBatchDef(cmbBatch.Text());
  chkAllowNonImage.setEnabled(false);
  chkAllowNonImage.setValue(m_oOrvane->ActiveBatchDef->get_AllowNonImage() ? kChecked : kUnchecked);
  chkAllowNonImage.setEnabled(true);
  FillDocumentList();
  SetSetupDirty(false);
  SetBatchDefDirty(false);
}

void frmMain::FillDocumentList() {
  ClearSetupFields();
  cmbDocument.Clear();
  for (const auto& def : objectsOf<orvane::DocDef>(m_oOrvane->ActiveBatchDef->DocDefs())) {
    cmbDocument.AddItem(def->get_Name());
  }
  if (cmbDocument.ListCount() > 0) {
    cmbDocument.setEnabled(true);
    cmbDocument.setListIndex(0);
  } else {
    cmbDocument.setEnabled(false);
    cmbRelease.Clear();
    cmbRelSetupID.Clear();
    cmbRelease.setEnabled(false);
  }
}

void frmMain::cmbDocument_Click() {
  // Another document class is another setup: unsaved edits are offered for Apply
  // here, also when the new class has no setup and nothing else would ask.
  if (restoringChoice_) return;
  askToApplyOrGoBack(cmbDocument,
                     m_oOrvane->ActiveDocDef ? cmbDocument.findExact(m_oOrvane->ActiveDocDef->get_Name()) : -1,
                     false);
  SetSetupDirty(false);
  FillReleaseList();
  SetSetupDirty(false);
}

void frmMain::FillReleaseList() {
  cmbRelease.Clear();
  cmbRelSetupID.Clear();
  const std::string batch = cmbBatch.Text(), doc = cmbDocument.Text();
  for (const auto& setup : objectsOf<ReleaseSetup>(m_oOrvane->ActiveBatchDef->ReleaseSetups())) {
    if (setup->get_BatchDef()->get_Name() != batch || setup->get_DocDef()->get_Name() != doc) continue;
    rt::Ref<orvane::ReleaseScript> script = setup->get_ReleaseScript();
    std::string entry = script ? script->get_Name() : std::string();
    if (std::string text = setup->get_SetupText(); !text.empty()) entry += " - " + text;
    cmbRelease.AddItem(entry);
    cmbRelSetupID.AddItem(zud::signedId(setup->get_Id()));
  }
  if (cmbRelease.ListCount() > 0) {
    cmbRelease.setEnabled(true);
    cmbRelSetupID.setListIndex(0);
    cmbRelease.setListIndex(0);
  } else {
    // The fields on show belong to the previous document class: they are cleared,
    // so that nothing of another class's setup can be edited or applied here.
    cmbRelease.setEnabled(false);
    ClearSetupFields();
  }
}

void frmMain::cmbRelease_Click() {
  if (restoringChoice_) return;
  // The hidden list of setup ids still points at the setup on show.
  askToApplyOrGoBack(cmbRelease, cmbRelSetupID.ListIndex(), false);
  SetSetupDirty(false);
  cmbRelSetupID.setListIndex(cmbRelease.ListIndex());
  m_oOrvane->SetActiveReleaseSetup("RS_KEY::" + cmbDocument.Text() + ":" + cmbBatch.Text() + ":" + cmbRelease.Text() +
                                   ":" + cmbRelSetupID.Text());
  LoadReleaseSetup();
  SetSetupDirty(false);
}

// ---- Loading and clearing a setup ----

void frmMain::setSetupFieldsEnabled(bool on) {
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &lblBatchDefDescription, &lblBatchDefName, &lblBatchFields, &lblBatchVariableNames, &lblConnectString,
           &lblDocClassName, &lblImageFilePath, &lblImageType, &lblIndexFields, &lblPassword, &lblStorageType,
           &lblTableName, &lblTextFilePath, &lblUserName, &lblRelVer, &lblSetupVer, &Frame1, &Frame2, &Frame3,
           &Label3, &Label4}) {
    c->setEnabled(on);
  }
}

void frmMain::LoadReleaseSetup() {
  ClearSetupFields();
  m_oOrvane->SetActiveDocDef(cmbDocument.Text());
  // A setup that cannot be opened is reported by the caller's error report; the
  // fields stay cleared, so nothing of another setup remains on show.
  rt::Ref<orvane::ReleaseSetupData> data = m_oOrvane->CreateSetupDataObject();
  setSetupFieldsEnabled(true);

  rt::Variant setup(data);
  callGrid(qorlinks::dispid::Init, rt::InvokeKind::Method, {setup});
  callGrid(qorlinks::dispid::Enabled, rt::InvokeKind::PropertyPut, {rt::Variant(true)});
  callGrid(qorlinks::dispid::RemoveAll, rt::InvokeKind::Method);
  callGrid(qorlinks::dispid::AutoLoad, rt::InvokeKind::Method,
           {rt::Variant(data->Links()), rt::Variant(std::string())});

  cmbCustomKey.Clear();
  cmbCustomValue.Clear();
  cmbCustomKey.setEnabled(true);
  cmbCustomValue.setEnabled(true);
  cmdAdd.setEnabled(true);
  for (const rt::Variant& v : data->CustomProperties()->enumerate()) {
    auto p = rt::queryInterface<orvane::ReleaseCustomProperty>(v.asObject());
    cmbCustomKey.AddItem(p->get_Name());
    cmbCustomValue.AddItem(p->get_Value());
  }
  if (cmbCustomKey.ListCount() > 0) {
    cmbCustomKey.setListIndex(0);
    showCustomValue(cmbCustomValue.List(0));
    cmbCustomKey.setEnabled(cmbCustomKey.ListCount() >= 2);
    txtCustomValue.setEnabled(true);
    cmdDelete.setEnabled(true);
  } else {
    txtCustomValue.setEnabled(false);
    cmbCustomKey.setEnabled(false);
    cmdDelete.setEnabled(false);
  }

  loadStandardProperties(*data);
  loadScriptFacts();
  setupShown_ = true;
}

void frmMain::loadStandardProperties(orvane::ReleaseSetupData& data) {
  auto fillList = [](forms::ComboBox& list, const std::vector<std::string>& items) {
    for (const std::string& s : items) list.AddItem(s);
    if (list.ListCount() > 0) list.setListIndex(0);
    list.setEnabled(list.ListCount() > 0);
  };
  auto names = [](const std::vector<rt::Variant>& items, auto as) {
    std::vector<std::string> out;
    for (const rt::Variant& v : items) out.push_back(as(v));
    return out;
  };
  txtBatchDefDescription.setText(data.get_BatchDefDescription());
  txtBatchDefName.setText(data.get_BatchDefName());
  fillList(cmbBatchFields, names(data.BatchFields()->enumerate(), [](const rt::Variant& v) {
             return rt::queryInterface<orvane::ReleaseBatchField>(v.asObject())->get_Name();
           }));
  fillList(cmbBatchVariableNames,
           names(data.BatchVariableNames()->enumerate(), [](const rt::Variant& v) { return rt::CStr(v); }));
  txtConnectString.setText(data.get_ConnectString());
  txtConnectString.setEnabled(true);
  txtDocClassName.setText(data.get_DocClassName());
  txtDocClassName.setEnabled(false);
  txtImageFilePath.setText(data.get_ImageFilePath());
  txtImageFilePath.setEnabled(true);
  for (const rt::Variant& v : data.ImageTypes()->enumerate()) {
    rt::Object* type = v.asObject().get();
    cmbImageType.AddItem(rt::CStr(rt::getProperty(type, "Description")));
    cmbImageType.setItemData(cmbImageType.NewIndex(), rt::CLng(rt::getProperty(type, "Type")));
  }
  const int32_t imageType = data.get_ImageType();
  for (int32_t i = 0; i < cmbImageType.ListCount(); ++i) {
    if (cmbImageType.ItemData(i) == imageType) {
      cmbImageType.setListIndex(i);
      break;
    }
  }
  cmbImageType.setEnabled(cmbImageType.ListCount() > 0);
  fillList(cmbIndexFields, names(data.IndexFields()->enumerate(), [](const rt::Variant& v) {
             return rt::queryInterface<orvane::ReleaseIndexField>(v.asObject())->get_Name();
           }));
  chkNew.setValue(data.get_IsNew() != 0 ? kChecked : kUnchecked);
  txtPassword.setText(data.get_Password());
  txtPassword.setEnabled(true);
  txtStorageType.setText(std::to_string(data.get_StorageType()));
  txtStorageType.setEnabled(true);
  txtTableName.setText(data.get_TableName());
  txtTableName.setEnabled(true);
  txtTextFilePath.setText(data.get_TextFilePath());
  txtTextFilePath.setEnabled(true);
  txtUserName.setText(data.get_UserName());
  txtUserName.setEnabled(true);
  chkSkipFirstPage.setValue(data.get_SkipFirstPage() != 0 ? kChecked : kUnchecked);
  chkSkipFirstPage.setEnabled(true);
}

// The four facts of the chosen setup's release script, found by name among the
// installed scripts; a script that is not installed leaves them grayed and empty.
void frmMain::loadScriptFacts() {
  auto installed = objectsOf<orvane::ReleaseScript>(m_oOrvane->ReleaseScriptCol());
  const int32_t id = rt::CLng(rt::Variant(cmbRelSetupID.Text()));
  rt::Ref<orvane::ReleaseScript> script;
  for (const auto& setup : objectsOf<ReleaseSetup>(m_oOrvane->ActiveBatchDef->ReleaseSetups())) {
    if (setup->get_Id() != id) continue;
    if (rt::Ref<orvane::ReleaseScript> own = setup->get_ReleaseScript()) {
      for (const auto& s : installed) {
        if (s->get_Name() == own->get_Name()) {
          script = s;
          break;
        }
      }
    }
    break;
  }
  if (!script) return;
  chkRemainLoaded.setValue(script->get_RemainLoaded() ? kChecked : kUnchecked);
  chkSupportsNonImage.setValue(script->get_SupportsNonImage() ? kChecked : kUnchecked);
  txtSetupVer.setText(script->get_SetupVersion());
  txtRelVer.setText(script->get_ReleaseVersion());
}

void frmMain::ClearSetupFields() {
  setupShown_ = false;
  setSetupFieldsEnabled(false);
  callGrid(qorlinks::dispid::RemoveAll, rt::InvokeKind::Method);
  callGrid(qorlinks::dispid::Enabled, rt::InvokeKind::PropertyPut, {rt::Variant(false)});
  callGrid(qorlinks::dispid::Refresh, rt::InvokeKind::Method);
  cmbCustomKey.Clear();
  cmbCustomKey.setEnabled(false);
  cmbCustomValue.Clear();
  cmbCustomValue.setEnabled(false);
  txtCustomValue.setText("");
  txtCustomValue.setSecret(false);
  txtCustomValue.setEnabled(false);
  cmdAdd.setEnabled(false);
  cmdDelete.setEnabled(false);
  for (forms::TextBox* t : {&txtBatchDefDescription, &txtBatchDefName, &txtConnectString, &txtDocClassName,
                            &txtImageFilePath, &txtPassword, &txtStorageType, &txtTableName, &txtTextFilePath,
                            &txtUserName}) {
    t->setText("");
    t->setEnabled(false);
  }
  for (forms::ComboBox* c : {&cmbBatchFields, &cmbBatchVariableNames, &cmbImageType, &cmbIndexFields}) {
    c->Clear();
    c->setEnabled(false);
  }
  chkNew.setValue(kUnchecked);
  chkNew.setEnabled(false);
  chkSkipFirstPage.setValue(kUnchecked);
  chkSkipFirstPage.setEnabled(false);
  chkSupportsNonImage.setValue(kGrayed);
  chkRemainLoaded.setValue(kGrayed);
  txtRelVer.setText("");
  txtSetupVer.setText("");
  SetSetupDirty(false);
}

// ---- Log line and error report ----

void frmMain::ShowLog(const std::string& text) {
  lblLog.setCaption(text);
  lblLog.Refresh();
  tmrEraseLog.setEnabled(false);
}

void frmMain::StartLogTimer() {
  tmrEraseLog.setEnabled(true);
  forms::screen().setMousePointer(kPointerDefault);
}

void frmMain::tmrEraseLog_Timer() {
  lblLog.setCaption("");
  lblLog.Refresh();
  tmrEraseLog.setEnabled(false);
  forms::screen().setMousePointer(kPointerDefault);
}

void frmMain::m_oOrvane_Log(const std::string& text) { ShowLog(text); }

void frmMain::ShowError(const rt::Error& e) {
  ShowLog(e.description());
  sys::dialogs().messageBox(
      std::to_string(e.number()) + ": " + e.description() + "\r\n\r\nSource: " + e.source(), sys::mb::OKOnly,
      kProgramTitle);
  StartLogTimer();
  forms::screen().setMousePointer(kPointerDefault);
}

// ---- Closing ----

void frmMain::Form_QueryUnload(int16_t& cancel, int16_t unloadMode) {
  if (ended_) return;
  try {
    if (unloadMode == forms::unloadMode::FormControlMenu || unloadMode == forms::unloadMode::FormCode) {
      const int32_t question = (m_bSetupDirty || m_bBatchDefDirty) ? ids::UnsavedExit : ids::QuitQuestion;
      if (sys::dialogs().messageBox(loadText(question), sys::mb::YesNo | sys::mb::Question, kProgramTitle) !=
          sys::mb::Yes) {
        cancel = 1;
      }
    }
  } catch (const rt::Error& e) {
    ShowError(e);
  }
}

void frmMain::Form_Unload(int16_t&) {
  dropWrapper();
  quitProgram();
}

void frmMain::quitProgram() {
  if (ended_) return;
  ended_ = true;
  if (endProgram) endProgram();
}

}  // namespace zudviewer
