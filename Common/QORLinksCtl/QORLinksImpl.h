// The grid QORLinks itself: one user control whose member bodies are split by
// concern over QORLinks.cpp (creation, life, late binding, events and error
// reporting), QORLinksModel.cpp (rows, add, delete, move, sort), QORLinksStore.cpp
// (release-setup links and the property bag), QORLinksMenus.cpp (source menus),
// QORLinksEditing.cpp (selection, typing, keys, buttons, focus),
// QORLinksDisplay.cpp (layout, painting, scrolling) and QORLinksCaptions.cpp
// (texts, Enabled, button states).
//
// A row slot is one of the nine row positions on screen; slot s shows the link at
// index top + s, top being the scroll bar's value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Common/QORLinksCtl/QORLinks.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/ControlArray.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/ListBox.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/PictureBox.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/Forms/VScrollBar.h"
#include "Platform/Runtime/ConnectionPoint.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace qorlinks {

inline constexpr int16_t kRowSlots = 9;
inline constexpr int32_t kMaxText = 254;  // longest source and destination

// The pending choice of the source menu besides the source types -1 to 3.
inline constexpr int32_t kChoiceDelete = -4;
inline constexpr int32_t kChoiceNone = -3;

class QORLinks : public forms::UserControl, public _QORLinks {
 public:
  QORLinks();
  ~QORLinks() override;
  std::string typeName() const override { return "QORLinks"; }

  // ---- _QORLinks ----
  rt::Ref<orvane::ReleaseSetupData> get_m_oSetupData() override { return m_oSetupData; }
  void putref_m_oSetupData(rt::Ref<orvane::ReleaseSetupData> value) override { m_oSetupData = std::move(value); }
  std::string get_MenuCustom() override { return MenuCustom; }
  void put_MenuCustom(const std::string& value) override { MenuCustom = value; }
  void put_AutoCaptionSeq(bool value) override;
  bool get_AutoCaptionSeq() override { return m_bAutoCaptionSeq; }
  bool get_VisibleButtons() override { return m_bVisibleButtons; }
  void put_VisibleButtons(bool value) override;
  void Add(const std::string& strSource, int32_t eType, const std::string& strDest,
           const std::string& strCaption) override;
  void Delete() override;
  void MoveUp() override { MoveLink(+1); }
  void MoveDown() override { MoveLink(-1); }
  void Init(orvane::ReleaseSetupData* SetupData) override;
  void put_Enabled(bool value) override;
  bool get_Enabled() override { return m_bEnabled; }
  void RestoreDefaults() override { Refresh(); }
  int16_t get_LinkCaptionWidth() override { return m_nLinkCaptionWidth; }
  void put_LinkCaptionWidth(int16_t value) override;
  int16_t get_LinkTextWidth() override { return m_nLinkTextWidth; }
  void put_LinkTextWidth(int16_t value) override;
  rt::Ref<qorlib::_QORLink> get_Link(int16_t nIdx) override;
  void Refresh() override;
  int16_t get_LinkCount() override { return m_nLinkCount; }
  void RemoveAll() override;
  void EnsureVisible(int16_t iIndex) override;
  void SetFocusOnAddButton() override;
  void put_LinkCaption(const std::string& value) override;
  std::string get_LinkCaption() override { return lblLinkCaption.Caption(); }
  void put_LinkText(const std::string& value) override;
  std::string get_LinkText() override { return lblLinkText.Caption(); }
  void put_VisibleTitle(bool value) override;
  bool get_VisibleTitle() override { return m_bVisibleTitle; }
  void AutoSave(orvane::ReleaseLinks* lks, const std::string& strPrefix) override;
  void AutoLoad(orvane::ReleaseLinks* lks, const std::string& strPrefix) override;
  void put_FillToMaxRows(bool value) override;
  bool get_FillToMaxRows() override { return m_bFillToMaxRows; }
  void put_Sorted(bool value) override;
  bool get_Sorted() override { return m_bSorted; }
  void put_VisibleCaptionColumn(bool value) override;
  bool get_VisibleCaptionColumn() override { return m_bVisibleCaptionColumn; }
  void put_CustomPopupMenu(int16_t iIndex, const std::string& value) override;
  std::string get_CustomPopupMenu(int16_t iIndex) override;
  void put_MaxLinks(int16_t value) override;
  int16_t get_MaxLinks() override { return m_nMaxLinks; }
  int16_t get_LinkSelected() override { return m_nLinkSelected; }
  bool get_VisibleButtonAdd() override { return m_bVisibleButtonAdd; }
  void put_VisibleButtonAdd(bool value) override;
  bool get_VisibleButtonDelete() override { return m_bVisibleButtonDelete; }
  void put_VisibleButtonDelete(bool value) override;
  bool get_VisibleButtonDeleteAll() override { return m_bVisibleButtonDeleteAll; }
  void put_VisibleButtonDeleteAll(bool value) override;
  bool get_VisibleButtonMove() override { return m_bVisibleButtonMove; }
  void put_VisibleButtonMove(bool value) override;
  void ShowAboutBox() override;
  void put_TextConstantMaxLength(int16_t value) override;
  int16_t get_TextConstantMaxLength() override { return m_nTextConstantMaxLength; }
  bool get_VisibleScrollBar() override { return false; }
  void put_VisibleScrollBar(bool) override {}
  int32_t get_SortType() override { return LINK_SORT_NONE; }
  void put_SortType(int32_t) override {}
  uint32_t Advise(rt::Ref<rt::Object> sink) override { return m_events.advise(std::move(sink)); }
  void Unadvise(uint32_t cookie) override { m_events.unadvise(cookie); }

  // ---- Late binding: the grid's members first, then those of every user control ----
  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 private:
  // ---- Constituent controls, declared in tab order ----
  forms::ControlArray<forms::TextBox>& txtIndexData;
  forms::CommandButton& cmdAddIndex;
  forms::CommandButton& cmdDeleteIndex;
  forms::CommandButton& cmdDeleteAllIndex;
  forms::ControlArray<forms::TextBox>& txtSequence;
  forms::ControlArray<forms::CommandButton>& cmdMenu;
  forms::Label& lblLinkCaption;
  forms::Label& lblLinkText;
  forms::ListBox& lstSortYes;
  forms::VScrollBar& vsbIndex;
  forms::CommandButton& cmdUp;
  forms::CommandButton& cmdDown;
  forms::Label& LblMove;
  forms::PictureBox& picAboutBoxIcon;
  // The source menu.
  forms::Menu& mnuLinks;
  forms::Menu& mnuCurrLink;
  forms::Menu& mnuDelete;
  forms::Menu& mnuUnlink;
  forms::Menu& mnuSep;
  forms::Menu& mnuDocumentID;
  forms::Menu& mnuIndexFields;
  forms::ControlArray<forms::Menu>& mnuIFields;
  forms::Menu& mnuBatchFields;
  forms::ControlArray<forms::Menu>& mnuBFields;
  forms::Menu& mnuOrvaneValues;
  forms::ControlArray<forms::Menu>& mnuOCList;
  forms::Menu& mnuCustom;
  forms::ControlArray<forms::Menu>& mnuCustomItem;
  forms::Menu& mnuSpare;
  forms::Menu& mnuTextConst;

  // ---- QORLinks.cpp ----
  void wireHandlers();
  void UserControl_Initialize();
  void UserControl_Terminate();
  // Raises an event to every connected sink.
  void raiseEvent(int32_t id, std::vector<rt::Variant>& args);
  void raiseEvent(int32_t id);
  void RaiseChange() { raiseEvent(eventid::Change); }
  void RaiseBeforeChange() { raiseEvent(eventid::BeforeChange); }
  bool RaiseQuery(int32_t id);
  void RaiseError(int32_t number, const std::string& description, const std::string& sourceFile, int16_t lineNo);
  // Runs one of the grid's own event procedures: a failure is reported to the host
  // through Error ("QORLinks", line 0), since no caller can receive it.
  void guarded(const std::function<void()>& procedure);
  static const rt::DispatchMap<QORLinks>& gridMembers();

  // ---- QORLinksModel.cpp ----
  void ResizeLinkArray(int32_t upper);
  int16_t NextSequenceNumber() const;
  bool DestinationExists(const std::string& strDest) const;
  void DeleteIndex(int16_t index);
  void MoveLink(int32_t direction);
  void ClearLinks();
  void SortLinks();
  void UpdateAddButton();
  qorlib::_QORLink& linkAt(int32_t index) const;
  static std::string GetErrorText(int32_t code);
  [[noreturn]] static void raiseGrid(int32_t code, const std::string& source);

  // ---- QORLinksStore.cpp ----
  void UserControl_InitProperties();
  void UserControl_ReadProperties(forms::PropertyBag& bag);
  void UserControl_WriteProperties(forms::PropertyBag& bag);
  void setLookFlag(bool& member, const char* name, bool value);

  // ---- QORLinksMenus.cpp ----
  void createMenus();
  void FillMenus(orvane::ReleaseSetupData& setup);
  void fillMenu(forms::ControlArray<forms::Menu>& items, const std::vector<std::string>& names);
  void BreakLongMenus();
  void DropRowMenu(int16_t slot);
  void PopupSourceMenu(forms::TextBox& textBox, int32_t linkIndex);
  bool ApplySourceChoice(int32_t linkIndex);
  void PopupCustomMenu(const std::string& list, int32_t x, int32_t y);
  void popupAt(int32_t x, int32_t y);
  void BuildCustomMenu(const std::string& list);
  static std::string StripAmpersands(const std::string& text);
  void menuChoice(int32_t choice, const std::string& text);
  void startTyping();
  void cmdMenu_MouseDown(int16_t slot);
  void cmdMenu_LostFocus(int16_t slot);

  // ---- QORLinksEditing.cpp ----
  void SelectRow(int16_t slot);
  void RestoreRowLink(int16_t slot);
  static std::string QuoteTextConstant(const std::string& text);
  void txtIndexData_LostFocus(int16_t slot);
  void txtIndexData_KeyDown(int16_t slot, int16_t keyCode, int16_t shift);
  void txtIndexData_KeyPress(int16_t slot, int16_t keyAscii);
  void txtSequence_GotFocus(int16_t slot);
  void cmdAddIndex_Click();
  void cmdDeleteIndex_Click();
  void cmdDeleteAllIndex_Click();
  void cmdMove_Click(int32_t direction);
  void UserControl_EnterFocus();
  void takeFocus(forms::Control& c);

  // ---- QORLinksDisplay.cpp ----
  void LayoutColumns();
  void PaintRows(int32_t top);
  void UpdateScrollBar(int32_t top);
  void vsbIndex_Change();
  void SizeMenuButton(int16_t slot, bool show);
  void FocusRow(int32_t slot);
  void parkFocus();
  int32_t top() const { return vsbIndex.Value(); }
  bool designMode() const { return !Ambient().UserMode; }

  // ---- QORLinksCaptions.cpp ----
  void LoadResourceCaptions();
  void UpdateDeleteButton();
  void UpdateDeleteAllButton();
  void UpdateMoveButtons();
  static void RepaintCaption(forms::Control& c);

  // ---- The model ----
  std::vector<rt::Ref<qorlib::_QORLink>> m_oLinks;  // one record per row; index 0 may outlive the rows
  std::vector<std::string> m_strCustomMenus;        // beside m_oLinks
  int16_t m_nLinkCount = 0;
  int16_t m_nLinkSelected = -1;
  int16_t m_nMaxLinks = -1;
  bool m_bAutoCaptionSeq = false;
  bool m_bSorted = false;
  bool m_bEnabled = true;
  std::string MenuCustom;
  std::string m_strCustomMenuDefault;
  rt::Ref<orvane::ReleaseSetupData> m_oSetupData;

  // ---- Design-time properties ----
  int16_t m_nLinkTextWidth = 0;
  int16_t m_nLinkCaptionWidth = 0;
  bool m_bVisibleTitle = false;
  bool m_bFillToMaxRows = false;
  bool m_bVisibleCaptionColumn = false;
  bool m_bVisibleButtons = true;
  bool m_bVisibleButtonAdd = true;
  bool m_bVisibleButtonDelete = true;
  bool m_bVisibleButtonDeleteAll = true;
  bool m_bVisibleButtonMove = true;
  int16_t m_nTextConstantMaxLength = 0;

  // ---- Menus ----
  int32_t m_lMenuChoice = kChoiceNone;
  std::string m_strMenuChoiceText;
  bool bInMenu = false;

  // ---- Editing: the undo snapshot travels with its link record ----
  std::string m_strSavedDestination;
  std::string m_strSavedSource;
  int16_t m_nSavedSourceType = 0;
  rt::Ref<qorlib::_QORLink> m_oSavedLink;
  rt::Ref<forms::Control> m_oLastFocus;

  // ---- Display ----
  int16_t m_nVisibleRows = 0;
  bool m_bSelectedRowShown = false;
  std::string m_strNone;
  bool bScrolling = false;
  int16_t nLastTop = 0;
  // Set while the grid itself disables row slots (an emptied slot, the whole grid):
  // the focus that the forms model moves off such a slot is no choice of the user's,
  // so the row it lands on is not selected and the rows keep their colours.
  int m_nDisablingSlots = 0;
  struct DisablingSlots {
    explicit DisablingSlots(int& depth) : depth_(depth) { ++depth_; }
    ~DisablingSlots() { --depth_; }
    DisablingSlots(const DisablingSlots&) = delete;
    DisablingSlots& operator=(const DisablingSlots&) = delete;
    int& depth_;
  };

  rt::ConnectionPoint<rt::Object> m_events;
};

// A 16-bit count or index; a value outside raises the runtime's overflow (6).
int16_t toInt16(int32_t value);

}  // namespace qorlinks
