// The field links grid QORLinks (library QORLinksCtl4): what a host needs to place
// it and drive it. A host creates it by program identifier and sites it on a form:
//
//   forms::UserControl& uc = forms::siteUserControl(form, qorlinks::kProgIdQORLinks, "lnkFields", bag);
//   rt::Ref<qorlinks::_QORLinks> grid = rt::queryInterface<qorlinks::_QORLinks>(rt::Ref<rt::Object>(&uc));
//
// and either calls the members of _QORLinks or calls them late by the dispatch
// identifiers below (rt::Object::invoke; by name through idOfName). The grid's
// events (__QORLinks) go to sinks connected with Advise: any object whose invoke
// answers the event dispatch identifiers, arguments in declaration order, those
// marked by reference as rt::Variant::byRef (QORLinksEvents below is such a sink
// with one callback per event). Events are raised synchronously inside the
// operation that causes them; a handler may call back into the grid.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Common/QORLIB/clsQORLink.h"
#include "Platform/OrvaneCapture/ReleaseLinks.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace qorlinks {

inline constexpr const char* kProgIdQORLinks = "QORLinksCtl4.QORLinks";

// Dispatch identifiers of _QORLinks.
namespace dispid {
inline constexpr int32_t m_oSetupData = 0x40030000;
inline constexpr int32_t MenuCustom = 0x4003001C;
inline constexpr int32_t AutoCaptionSeq = 0x68030016;
inline constexpr int32_t VisibleButtons = 0x68030015;
inline constexpr int32_t Add = 0x6003001C;
inline constexpr int32_t Delete = 0x6003001D;
inline constexpr int32_t MoveUp = 0x6003001E;
inline constexpr int32_t MoveDown = 0x6003001F;
inline constexpr int32_t Init = 0x6003003A;
inline constexpr int32_t Enabled = 0x68030014;
inline constexpr int32_t RestoreDefaults = 0x60030054;
inline constexpr int32_t LinkCaptionWidth = 0x68030013;
inline constexpr int32_t LinkTextWidth = 0x68030012;
inline constexpr int32_t Link = 0x68030011;
inline constexpr int32_t Refresh = 0x60030055;
inline constexpr int32_t LinkCount = 0x68030010;
inline constexpr int32_t RemoveAll = 0x60030056;
inline constexpr int32_t EnsureVisible = 0x60030057;
inline constexpr int32_t SetFocusOnAddButton = 0x60030058;
inline constexpr int32_t LinkCaption = 0x6803000F;
inline constexpr int32_t LinkText = 0x6803000E;
inline constexpr int32_t VisibleTitle = 0x6803000D;
inline constexpr int32_t AutoSave = 0x60030059;
inline constexpr int32_t AutoLoad = 0x6003005A;
inline constexpr int32_t FillToMaxRows = 0x6803000C;
inline constexpr int32_t Sorted = 0x6803000B;
inline constexpr int32_t VisibleCaptionColumn = 0x6803000A;
inline constexpr int32_t CustomPopupMenu = 0x68030009;
inline constexpr int32_t MaxLinks = 0x68030008;
inline constexpr int32_t LinkSelected = 0x68030007;
inline constexpr int32_t VisibleButtonAdd = 0x68030006;
inline constexpr int32_t VisibleButtonDelete = 0x68030005;
inline constexpr int32_t VisibleButtonDeleteAll = 0x68030004;
inline constexpr int32_t VisibleButtonMove = 0x68030003;
inline constexpr int32_t ShowAboutBox = -552;  // the standard about-box identifier
inline constexpr int32_t TextConstantMaxLength = 0x68030002;
inline constexpr int32_t VisibleScrollBar = 0x68030001;
inline constexpr int32_t SortType = 0x68030000;
}  // namespace dispid

// Dispatch identifiers of the events (__QORLinks).
namespace eventid {
inline constexpr int32_t ScrollChange = 1;            // (intIndex 16-bit byref): the new top row
inline constexpr int32_t Change = 2;                  // ()
inline constexpr int32_t TextChange = 3;              // (strSource)
inline constexpr int32_t BeforeChange = 4;            // ()
inline constexpr int32_t CustomConstantSelected = 5;  // ()
inline constexpr int32_t Error = 6;                   // (ErrNum 32-bit, ErrMsg, SourceFile, LineNo 16-bit), all byref
inline constexpr int32_t QueryAdd = 7;                // (bCancel byref)
inline constexpr int32_t QueryDelete = 8;             // (bCancel byref)
inline constexpr int32_t QueryDeleteAll = 9;          // (bCancel byref)
inline constexpr int32_t QueryMove = 10;              // (bCancel byref)
}  // namespace eventid

// The grid's error codes.
enum QOR_ERR_QORLINKS_ENUM : int32_t {
  QOR_ERR_NO_CAPTION = static_cast<int32_t>(0x80040200u),
  QOR_ERR_INVALID_CUSTOM_MENU_VALUE = static_cast<int32_t>(0x80040204u),
  QOR_ERR_INVALID_INDEX = static_cast<int32_t>(0x80040205u),
  QOR_ERR_MAXIMUM_LINKS_REACHED = static_cast<int32_t>(0x80040206u),
  QOR_ERR_DUPLICATE_DESTINATION = static_cast<int32_t>(0x80040207u),
  QOR_ERR_DESTINATION_TOO_LONG = static_cast<int32_t>(0x80040208u),
  QOR_ERR_INVALID_SOURCETYPE = static_cast<int32_t>(0x80040209u),
  QOR_ERR_SOURCE_TOO_LONG = static_cast<int32_t>(0x8004020Au),
  QOR_ERR_INVALIDPROPERTY = 380,
};

// The type of the inert SortType property.
enum QOR_SORT_LINK_TYPES : int32_t {
  LINK_SORT_NONE = 0,
  LINK_SORT_ASCENDING_CASE_INSENSITIVE = 1,
};

// The grid's interface, members in slot order. Booleans that the type library
// passes by reference are plain values here.
class _QORLinks : public virtual rt::Object {
 public:
  // Held for the host, never used by the grid.
  virtual rt::Ref<orvane::ReleaseSetupData> get_m_oSetupData() = 0;
  virtual void putref_m_oSetupData(rt::Ref<orvane::ReleaseSetupData> value) = 0;
  // Caption of the custom-constants submenu; empty: "&Custom Constants".
  virtual std::string get_MenuCustom() = 0;
  virtual void put_MenuCustom(const std::string& value) = 0;
  // Numbered rows: caption and destination of each row are its 1-based position.
  virtual void put_AutoCaptionSeq(bool value) = 0;
  virtual bool get_AutoCaptionSeq() = 0;
  virtual bool get_VisibleButtons() = 0;
  virtual void put_VisibleButtons(bool value) = 0;
  // Adds a row; raises the grid's errors (limit, caption, duplicate, lengths, type).
  virtual void Add(const std::string& strSource, int32_t eType, const std::string& strDest,
                   const std::string& strCaption) = 0;
  // Deletes the selected row (QOR_ERR_INVALID_INDEX without one); no event.
  virtual void Delete() = 0;
  virtual void MoveUp() = 0;
  virtual void MoveDown() = 0;
  // Fills the source menus from the setup's index fields, batch fields and capture
  // values; keeps no reference.
  virtual void Init(orvane::ReleaseSetupData* SetupData) = 0;
  virtual void put_Enabled(bool value) = 0;
  virtual bool get_Enabled() = 0;
  virtual void RestoreDefaults() = 0;
  virtual int16_t get_LinkCaptionWidth() = 0;
  virtual void put_LinkCaptionWidth(int16_t value) = 0;
  virtual int16_t get_LinkTextWidth() = 0;
  virtual void put_LinkTextWidth(int16_t value) = 0;
  // The row's own record (not a copy).
  virtual rt::Ref<qorlib::_QORLink> get_Link(int16_t nIdx) = 0;
  virtual void Refresh() = 0;
  virtual int16_t get_LinkCount() = 0;
  // Removes every row, without events.
  virtual void RemoveAll() = 0;
  virtual void EnsureVisible(int16_t iIndex) = 0;
  virtual void SetFocusOnAddButton() = 0;
  virtual void put_LinkCaption(const std::string& value) = 0;
  virtual std::string get_LinkCaption() = 0;
  virtual void put_LinkText(const std::string& value) = 0;
  virtual std::string get_LinkText() = 0;
  virtual void put_VisibleTitle(bool value) = 0;
  virtual bool get_VisibleTitle() = 0;
  // Writes every row into the links collection, keyed by destination (prefixed by
  // strPrefix and "::" when strPrefix is not empty). A failure leaves the collection
  // as it was.
  virtual void AutoSave(orvane::ReleaseLinks* lks, const std::string& strPrefix) = 0;
  // Adds a row for each link (of the prefix, when one is given) through Add.
  virtual void AutoLoad(orvane::ReleaseLinks* lks, const std::string& strPrefix) = 0;
  virtual void put_FillToMaxRows(bool value) = 0;
  virtual bool get_FillToMaxRows() = 0;
  virtual void put_Sorted(bool value) = 0;
  virtual bool get_Sorted() = 0;
  virtual void put_VisibleCaptionColumn(bool value) = 0;
  virtual bool get_VisibleCaptionColumn() = 0;
  // A row's custom-constant list: its first character separates the constants.
  virtual void put_CustomPopupMenu(int16_t iIndex, const std::string& value) = 0;
  virtual std::string get_CustomPopupMenu(int16_t iIndex) = 0;
  virtual void put_MaxLinks(int16_t value) = 0;
  virtual int16_t get_MaxLinks() = 0;
  virtual int16_t get_LinkSelected() = 0;
  virtual bool get_VisibleButtonAdd() = 0;
  virtual void put_VisibleButtonAdd(bool value) = 0;
  virtual bool get_VisibleButtonDelete() = 0;
  virtual void put_VisibleButtonDelete(bool value) = 0;
  virtual bool get_VisibleButtonDeleteAll() = 0;
  virtual void put_VisibleButtonDeleteAll(bool value) = 0;
  virtual bool get_VisibleButtonMove() = 0;
  virtual void put_VisibleButtonMove(bool value) = 0;
  virtual void ShowAboutBox() = 0;
  virtual void put_TextConstantMaxLength(int16_t value) = 0;
  virtual int16_t get_TextConstantMaxLength() = 0;
  virtual bool get_VisibleScrollBar() = 0;
  virtual void put_VisibleScrollBar(bool value) = 0;
  virtual int32_t get_SortType() = 0;
  virtual void put_SortType(int32_t value) = 0;

  // The connection point of __QORLinks.
  virtual uint32_t Advise(rt::Ref<rt::Object> sink) = 0;
  virtual void Unadvise(uint32_t cookie) = 0;
};

// A sink of __QORLinks with one callback per event, for hosts written in C++.
class QORLinksEvents : public rt::Object {
 public:
  std::function<void(int16_t& intIndex)> ScrollChange;
  std::function<void()> Change;
  std::function<void(const std::string& strSource)> TextChange;
  std::function<void()> BeforeChange;
  std::function<void()> CustomConstantSelected;
  std::function<void(int32_t& ErrNum, std::string& ErrMsg, std::string& SourceFile, int16_t& LineNo)> Error;
  std::function<void(bool& bCancel)> QueryAdd, QueryDelete, QueryDeleteAll, QueryMove;

  std::string typeName() const override { return "QORLinksEvents"; }
  rt::Variant invoke(int32_t id, rt::InvokeKind, std::vector<rt::Variant>& a) override {
    auto cancel = [&](const std::function<void(bool&)>& fn) {
      if (!fn) return;
      bool b = rt::CBool(a.at(0).deref());
      fn(b);
      a.at(0).assign(rt::Variant(b));
    };
    switch (id) {
      case eventid::ScrollChange:
        if (ScrollChange) {
          int16_t i = rt::CInt(a.at(0).deref());
          ScrollChange(i);
          a.at(0).assign(rt::Variant(i));
        }
        break;
      case eventid::Change:
        if (Change) Change();
        break;
      case eventid::TextChange:
        if (TextChange) TextChange(rt::CStr(a.at(0).deref()));
        break;
      case eventid::BeforeChange:
        if (BeforeChange) BeforeChange();
        break;
      case eventid::CustomConstantSelected:
        if (CustomConstantSelected) CustomConstantSelected();
        break;
      case eventid::Error:
        if (Error) {
          int32_t n = rt::CLng(a.at(0).deref());
          std::string msg = rt::CStr(a.at(1).deref()), file = rt::CStr(a.at(2).deref());
          int16_t line = rt::CInt(a.at(3).deref());
          Error(n, msg, file, line);
        }
        break;
      case eventid::QueryAdd:
        cancel(QueryAdd);
        break;
      case eventid::QueryDelete:
        cancel(QueryDelete);
        break;
      case eventid::QueryDeleteAll:
        cancel(QueryDeleteAll);
        break;
      case eventid::QueryMove:
        cancel(QueryMove);
        break;
      default:
        break;
    }
    return {};
  }
};

}  // namespace qorlinks
