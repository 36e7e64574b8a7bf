// The folder-levels control (library prjQORFolder, ProgID "prjQORFolder.QORFolder"):
// a tree with one node per level of a chain of nested folders, each level the child
// of the one above and named by a common prefix and its number, with an Add button
// that appends a level and a Delete button that removes the deepest, between
// MinCount and MaxCount levels.
//
// A host creates it by program identifier, sites it on its form
// (forms::siteUserControl), connects a __QORFolder sink through
// IQORFolderEvents::Advise and calls its members, late bound by the dispatch
// identifiers below. The levels are not kept with the control's properties: a host
// that keeps a chain stores the number and calls Add that many times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Forms/UserControl.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Object.h"

namespace qorfolder {

inline constexpr const char* kProgIdQORFolder = "prjQORFolder.QORFolder";

// Dispatch identifiers of _QORFolder.
namespace dispid {
inline constexpr int32_t ShowAboutBox = -552;
inline constexpr int32_t Count = 0x6803000F;
inline constexpr int32_t MaxCount = 0x6803000E;
inline constexpr int32_t MinCount = 0x6803000D;
inline constexpr int32_t Selected = 0x6803000C;
inline constexpr int32_t FolderRootName = 0x6803000B;
inline constexpr int32_t Add = 0x6003001D;
inline constexpr int32_t Delete = 0x6003001E;
inline constexpr int32_t HideButtons = 0x6803000A;
inline constexpr int32_t CaptionAddButton = 0x68030009;
inline constexpr int32_t CaptionDelButton = 0x68030008;
inline constexpr int32_t Enabled = 0x68030007;
inline constexpr int32_t Collapsible = 0x68030006;
inline constexpr int32_t LineStyle = 0x68030005;
inline constexpr int32_t TreeStyle = 0x68030004;
}  // namespace dispid

// Dispatch identifiers of the events (__QORFolder).
namespace dispid_events {
inline constexpr int32_t Change = 1;
inline constexpr int32_t QueryDelete = 2;  // Boolean bCancel, by reference
inline constexpr int32_t QueryAdd = 3;     // Boolean bCancel, by reference
}  // namespace dispid_events

// QORFolderErrors: the control's error numbers (source "QORFolder").
enum QORFolderErrors : int32_t {
  FoldersExist = static_cast<int32_t>(0x80040200u),
  UnableToAddDeleteFolder = static_cast<int32_t>(0x80040201u),
  MinFoldersReached = static_cast<int32_t>(0x80040202u),
  MaxFoldersReached = static_cast<int32_t>(0x80040203u),
  InvalidPropertyValue = 380,
};

// The members in the order of the interface's function table.
class _QORFolder : public virtual rt::Object {
 public:
  virtual void ShowAboutBox() = 0;
  virtual int16_t get_Count() = 0;
  // 380 below 0 or below MinCount.
  virtual void put_MaxCount(int16_t value) = 0;
  virtual int16_t get_MaxCount() = 0;
  // 380 below 0 or above MaxCount.
  virtual void put_MinCount(int16_t value) = 0;
  // Selects level `value` and moves the focus to the tree (ignored while disabled);
  // 380 above Count; a focus that cannot move raises after the level is selected.
  virtual void put_Selected(int16_t value) = 0;
  // FoldersExist while any level exists.
  virtual void put_FolderRootName(const std::string& value) = 0;
  // The selected level's number, -1 when none.
  virtual int16_t get_Selected() = 0;
  virtual std::string get_FolderRootName() = 0;
  virtual int16_t get_MinCount() = 0;
  // Append a level, remove the deepest: True when the change was made (or the
  // control is disabled), False when refused; never raise.
  virtual bool Add() = 0;
  virtual bool Delete() = 0;
  virtual void put_HideButtons(bool value) = 0;
  virtual bool get_HideButtons() = 0;
  // 380 for a caption that is empty after trimming blanks.
  virtual void put_CaptionAddButton(const std::string& value) = 0;
  virtual std::string get_CaptionAddButton() = 0;
  virtual void put_CaptionDelButton(const std::string& value) = 0;
  virtual std::string get_CaptionDelButton() = 0;
  virtual void put_Enabled(bool value) = 0;
  virtual bool get_Enabled() = 0;
  virtual bool get_Collapsible() = 0;
  virtual void put_Collapsible(bool value) = 0;
  // 0 or 1, else 380.
  virtual void put_LineStyle(int16_t value) = 0;
  virtual int16_t get_LineStyle() = 0;
  virtual int16_t get_TreeStyle() = 0;
  // 5 or 7, else 380.
  virtual void put_TreeStyle(int16_t value) = 0;
};

// The event sink a host connects, called late bound (bCancel by reference); a C++
// host derives from it and overrides the events it handles.
class __QORFolder : public virtual rt::Object {
 public:
  virtual void Change() {}
  virtual void QueryDelete(bool& /*bCancel*/) {}
  virtual void QueryAdd(bool& /*bCancel*/) {}

  std::string typeName() const override { return "__QORFolder"; }
  int32_t idOfName(const std::string& name) override {
    std::string key = rt::memberKey(name);
    if (key == "change") return dispid_events::Change;
    if (key == "querydelete") return dispid_events::QueryDelete;
    if (key == "queryadd") return dispid_events::QueryAdd;
    return rt::DISPID_UNKNOWN;
  }
  rt::Variant invoke(int32_t id, rt::InvokeKind, std::vector<rt::Variant>& a) override {
    if (id == dispid_events::Change) {
      Change();
      return {};
    }
    if (id != dispid_events::QueryDelete && id != dispid_events::QueryAdd) rt::raise(rt::err::NoSuchMember);
    if (a.empty()) rt::raise(rt::err::WrongArgumentCount);
    bool cancel = rt::CBool(a[0].deref());
    id == dispid_events::QueryAdd ? QueryAdd(cancel) : QueryDelete(cancel);
    a[0].assign(rt::Variant(cancel));
    return {};
  }
};

// The control's connection point for __QORFolder sinks.
class IQORFolderEvents : public virtual rt::Object {
 public:
  virtual uint32_t Advise(rt::Ref<rt::Object> sink) = 0;
  virtual void Unadvise(uint32_t cookie) = 0;
};

}  // namespace qorfolder
