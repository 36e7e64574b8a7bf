// The release-setup editor's main window: the choice of batch class, document
// class and release setup (named by its ReleaseSetupKey), the setup's standard
// properties, its custom properties, its field links in the hosted links grid
// QORLinks1, and Apply, Revert and Exit.
//
// Every list, check box and text box set by code runs its handler as a person's
// change does; a load therefore ends by clearing the two changed flags (setup data,
// batch class), which enable Apply and Revert. Questions and errors go through the
// dialog service; the window's own failures are reported by ShowError.
//
// Secrets are never shown: the password and the connection string, and a custom
// property whose name or value is a secret by the pack's rule, show the fixed mask
// and are edited without echo; Apply traces what it writes with secrets masked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Common/QORLinksCtl/QORLinks.h"
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Frame.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/Timer.h"
#include "Platform/Forms/UserControl.h"
#include "Tools/ZUDViewer-OC5/frmCustom.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace zudviewer {

class frmMain : public forms::Form {
 public:
  // `wrapperSource` gives the logged-in wrapper when the window loads (the program
  // logs in through the login dialog; tests log in directly); it may raise.
  explicit frmMain(std::function<rt::Ref<zud::clsOrvaneWrapper>()> wrapperSource);
  ~frmMain() override;
  std::string typeName() const override { return "frmMain"; }

  // Runs when the program ends: by default every window of the editor is hidden,
  // which ends the program's window loop.
  std::function<void()> endProgram;
  bool ended() const { return ended_; }

  // ---- State the tests read ----
  bool setupDirty() const { return m_bSetupDirty; }
  bool batchDefDirty() const { return m_bBatchDefDirty; }
  zud::clsOrvaneWrapper* wrapper() const { return m_oOrvane.get(); }
  rt::Ref<qorlinks::_QORLinks> links() const;
  // The custom-property dialog while one is in use (null otherwise).
  frmCustom* customDialog() const { return custom_.get(); }

  // ---- Controls, top to bottom ----
  forms::Label& Label1;
  forms::ComboBox& cmbBatch;
  forms::Label& Label2;
  forms::ComboBox& cmbDocument;
  forms::Label& Label6;
  forms::ComboBox& cmbRelease;
  forms::ComboBox& cmbRelSetupID;
  forms::CheckBox& chkAutoPublish;
  forms::CheckBox& chkAllowNonImage;
  forms::Frame& Frame1;
  forms::UserControl& QORLinks1;
  forms::Frame& Frame2;
  forms::Label& Label3;
  forms::ComboBox& cmbCustomKey;
  forms::ComboBox& cmbCustomValue;
  forms::Label& Label4;
  forms::TextBox& txtCustomValue;
  forms::CommandButton& cmdAdd;
  forms::CommandButton& cmdDelete;
  forms::Frame& Frame3;
  forms::Label& lblBatchDefDescription;
  forms::TextBox& txtBatchDefDescription;
  forms::Label& lblBatchDefName;
  forms::TextBox& txtBatchDefName;
  forms::Label& lblBatchFields;
  forms::ComboBox& cmbBatchFields;
  forms::Label& lblBatchVariableNames;
  forms::ComboBox& cmbBatchVariableNames;
  forms::Label& lblConnectString;
  forms::TextBox& txtConnectString;
  forms::Label& lblDocClassName;
  forms::TextBox& txtDocClassName;
  forms::Label& lblImageFilePath;
  forms::TextBox& txtImageFilePath;
  forms::Label& lblImageType;
  forms::ComboBox& cmbImageType;
  forms::Label& lblIndexFields;
  forms::ComboBox& cmbIndexFields;
  forms::Label& lblPassword;
  forms::TextBox& txtPassword;
  forms::Label& lblStorageType;
  forms::TextBox& txtStorageType;
  forms::Label& lblTableName;
  forms::TextBox& txtTableName;
  forms::Label& lblTextFilePath;
  forms::TextBox& txtTextFilePath;
  forms::Label& lblUserName;
  forms::TextBox& txtUserName;
  forms::CheckBox& chkNew;
  forms::CheckBox& chkSkipFirstPage;
  forms::CheckBox& chkSupportsNonImage;
  forms::CheckBox& chkRemainLoaded;
  forms::Label& lblRelVer;
  forms::TextBox& txtRelVer;
  forms::Label& lblSetupVer;
  forms::TextBox& txtSetupVer;
  forms::CommandButton& cmdApply;
  forms::CommandButton& cmdCancelChanges;
  forms::CommandButton& cmdExit;
  forms::Label& lblLog;
  forms::Timer& tmrEraseLog;
  forms::Menu& mnuFile;
  forms::Menu& mnuFileExit;

 private:
  // ---- Choosing and loading (frmMain.cpp) ----
  void Form_Load();
  void cmbBatch_Click();
  void cmbDocument_Click();
  void cmbRelease_Click();
  void tmrEraseLog_Timer();
  void m_oOrvane_Log(const std::string& text);
  void Form_QueryUnload(int16_t& cancel, int16_t unloadMode);
  void Form_Unload(int16_t& cancel);
  void LoadCaptions();
  void FillBatchList();
  void FillDocumentList();
  void FillReleaseList();
  void LoadReleaseSetup();
  void ClearSetupFields();
  void ShowLog(const std::string& text);
  void StartLogTimer();
  void ShowError(const rt::Error& e);
  // Asks whether to apply unsaved changes (of the setup, and of the batch class when
  // batchFlagToo) and applies them on Yes; the flags are clear afterwards. A failed
  // Apply is raised, so the choice that asked stops.
  void askToApply(bool batchFlagToo);
  // askToApply for a choice in `list`; when the Apply fails, the list goes back to
  // the entry `shown` (the one on show, -1 for none) and the failure is raised.
  void askToApplyOrGoBack(forms::ComboBox& list, int32_t shown, bool batchFlagToo);
  void dropWrapper();
  void loadStandardProperties(orvane::ReleaseSetupData& data);
  void loadScriptFacts();
  void setSetupFieldsEnabled(bool on);
  void quitProgram();
  // Runs an event procedure, reporting its failure through ShowError.
  void guarded(const std::function<void()>& procedure);
  // A late-bound call of the links grid by its dispatch identifier, as a host form makes it.
  rt::Variant callGrid(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant> args = {});

  // ---- Editing, applying and reverting (frmMainEdit.cpp) ----
  void wireEditing();
  void SetSetupDirty(bool b);
  void SetBatchDefDirty(bool b);
  void ApplyChanges();
  int32_t storageTypeEntered();
  void finishApply();  // the publish when asked, and the log line
  void cmbCustomKey_Click();
  void txtCustomValue_Change();
  void cmdAdd_Click();
  void cmdDelete_Click();
  void QORLinks1_QueryAdd(bool& cancel);
  void cmdApply_Click();
  void cmdCancelChanges_Click();
  // Shows the chosen custom property's value, masked when it is a secret.
  void showCustomValue(const std::string& value);
  void updateCustomEnabling();
  // A key that differs only in letter case from an existing one: asks whether to
  // replace it; returns false when nothing more is to be done.
  bool addCustomProperty(const std::string& key, const std::string& value);

  std::function<rt::Ref<zud::clsOrvaneWrapper>()> wrapperSource_;
  rt::Ref<zud::clsOrvaneWrapper> m_oOrvane;
  int32_t logConnection_ = 0;
  rt::Ref<qorlinks::QORLinksEvents> linksEvents_;
  rt::Ref<frmCustom> custom_;
  bool m_bSetupDirty = false;
  bool m_bBatchDefDirty = false;
  bool setupShown_ = false;  // a release setup is loaded into the fields
  bool ended_ = false;
  bool restoringChoice_ = false;  // a list going back to the choice on show
};

}  // namespace zudviewer
