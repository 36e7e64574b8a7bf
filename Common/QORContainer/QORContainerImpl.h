// The frame control's implementation: a user control with its constituents, the
// protocol with the host form (QORContainer.cpp) and its layout, keys and help
// (QORContainerLayout.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Common/QORContainer/QORContainer.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/PictureBox.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Runtime/ConnectionPoint.h"

namespace qorcntnr {

class TraceScope;

class QORContainer final : public forms::UserControl, public _QORContainer, public IQORContainerEvents {
 public:
  QORContainer();
  ~QORContainer() override;
  std::string typeName() const override { return "QORContainer"; }

  // ---- _QORContainer ----
  void Init(orvane::ReleaseSetupData* oSetupData) override;
  bool get_LinksVerify() override;
  void put_LinksVerify(bool value) override;
  std::string get_ScriptName() override;
  void put_ScriptName(const std::string& value) override;
  bool get_Dirty() override;
  void put_Dirty(bool value) override;
  std::string get_HelpFileName() override;
  void put_HelpFileName(const std::string& value) override;
  int32_t get_HTMLHelpContextID() override;
  void put_HTMLHelpContextID(int32_t value) override;
  void ShowAboutBox() override;
  bool get_ReleaseScriptName() override;
  void put_ReleaseScriptName(bool value) override;

  // ---- IQORContainerEvents ----
  uint32_t Advise(rt::Ref<rt::Object> sink) override;
  void Unadvise(uint32_t cookie) override;

  // The frame's members by dispatch identifier, then the user control's own.
  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 private:
  // One flag per handler that lets window messages through while it runs: a second
  // entry returns at once.
  struct BusyFlags {
    bool ok = false, cancel = false, apply = false, help = false, queryUnload = false, paint = false;
  };

  // ---- Life (QORContainer.cpp) ----
  void UserControl_Initialize();
  void UserControl_InitProperties();
  void UserControl_ReadProperties(forms::PropertyBag& bag);
  void UserControl_WriteProperties(forms::PropertyBag& bag);
  void UserControl_Terminate();
  void ResourcesLoad();

  // ---- The protocol (QORContainer.cpp) ----
  void RequirementsVerify();
  bool DoSave();
  bool DoUnload();
  void DoError(int32_t lError, const std::string& strError, const std::string& strSource, int32_t lLine);
  void MyRefresh();
  void SetFocusIfVisible(forms::Control& c);
  static void RefreshCaption(forms::CommandButton& b);
  void raiseEvent(int32_t dispid, std::vector<rt::Variant> args);
  // A button's click: its trace scope, busy flag and (OK, Cancel, Apply) mouse
  // pointer around `work`; a failure is reported by the Error event.
  void runButton(const std::string& routine, bool& busy, bool withPointer, const std::function<void()>& work);
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdApply_Click();
  void cmdHelp_Click();
  void txtReleaseScriptName_Change();
  void holdParentForm(forms::Form* form);
  void releaseParentForm();
  void m_frmParent_QueryUnload(int16_t& Cancel, int16_t UnloadMode);
  void m_frmParent_Unload(int16_t& Cancel);
  void m_frmParent_KeyDown(int16_t& KeyCode, int16_t Shift);

  // ---- Layout, keys, tabs and help (QORContainerLayout.cpp) ----
  void UserControl_Paint();
  void designLayout(TraceScope& trace);
  void placeButtons();
  void UserControl_Resize();
  void UserControl_EnterFocus();
  void KeyDownDefaultHandler(int16_t KeyCode, int16_t Shift);
  bool ParentFormReadOnly();
  void showReleaseScriptNameRow(bool show);
  void HelpShow();
  // The tabbed dialogs the host placed on the frame.
  std::vector<forms::Control*> containedTabControls() const;

  // ---- Constituents ----
  forms::CommandButton& cmdOK;
  forms::CommandButton& cmdCancel;
  forms::CommandButton& cmdApply;
  forms::CommandButton& cmdHelp;
  forms::Label& lblReleaseScriptName;
  forms::TextBox& txtReleaseScriptName;
  forms::PictureBox& picAboutBoxIcon;
  forms::Label& lblBatchClassLabel;
  forms::Label& lblBatchClassVal;
  forms::Label& lblDocClassLabel;
  forms::Label& lblDocClassVal;

  // ---- State ----
  rt::Ref<orvane::ReleaseSetupData> m_oSetupData;
  rt::Ref<forms::Control> m_oSSTab;
  // The parent form with its events: a plain pointer, since the form owns the frame;
  // the connections end when the frame terminates or ends.
  forms::Form* m_frmParent = nullptr;
  int32_t parentKeyDown_ = 0, parentQueryUnload_ = 0, parentUnload_ = 0;
  bool m_bLinksVerify = false;
  std::string m_strScriptName;
  bool m_bDirty = false;
  bool m_bShowUI = false;
  std::string m_strHelpFileName;
  int32_t m_lHTMLHelpContextID = 0;
  bool m_bUserCanceled = true;
  bool m_bUnloading = false;
  bool m_bRowHeightAdded = false;
  int32_t m_lCaptionHeight = 0;
  BusyFlags busy_;
  // The component's application help file (HelpFileName sets it).
  std::string appHelpFile_;
  rt::ConnectionPoint<rt::Object> events_;
};

}  // namespace qorcntnr
