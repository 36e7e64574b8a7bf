// The folder-levels control's implementation: a user control with a tree, an
// image list, a two-button array and a hidden icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/QORFolder/QORFolder.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/ControlArray.h"
#include "Platform/Forms/ImageList.h"
#include "Platform/Forms/PictureBox.h"
#include "Platform/Forms/TreeView.h"
#include "Platform/Runtime/ConnectionPoint.h"

namespace qorfolder {

// One object plays three parts: the control sited on a form, the late bound member interface, and
// the connection point for sinks. Settings sit in plain fields, but the number of levels has none,
// so no second count has to be kept in step with the tree.
class QORFolder final : public forms::UserControl, public _QORFolder, public IQORFolderEvents {
 public:
  QORFolder();
  std::string typeName() const override { return "QORFolder"; }

  // ---- _QORFolder ----
  void ShowAboutBox() override;
  int16_t get_Count() override;
  void put_MaxCount(int16_t value) override;
  int16_t get_MaxCount() override { return maxCount_; }
  void put_MinCount(int16_t value) override;
  void put_Selected(int16_t value) override;
  void put_FolderRootName(const std::string& value) override;
  int16_t get_Selected() override;
  std::string get_FolderRootName() override { return folderRootName_; }
  int16_t get_MinCount() override { return minCount_; }
  // False asks for the new level closed. Add raises no event on its way, while a click on the Add
  // button asks QueryAdd first and reports Change afterwards.
  bool Add() override { return AddFolder(false); }
  bool Delete() override { return DeleteFolder(); }
  void put_HideButtons(bool value) override;
  bool get_HideButtons() override { return hideButtons_; }
  void put_CaptionAddButton(const std::string& value) override;
  std::string get_CaptionAddButton() override { return captionAdd_; }
  void put_CaptionDelButton(const std::string& value) override;
  std::string get_CaptionDelButton() override { return captionDel_; }
  void put_Enabled(bool value) override;
  bool get_Enabled() override { return enabled_; }
  bool get_Collapsible() override { return collapsible_; }
  // Stores the flag and touches no node: a level that is open or closed stays so, and the new
  // value counts from the next collapse on.
  void put_Collapsible(bool value) override { collapsible_ = value; }
  void put_LineStyle(int16_t value) override;
  int16_t get_LineStyle() override { return lineStyle_; }
  int16_t get_TreeStyle() override { return treeStyle_; }
  void put_TreeStyle(int16_t value) override;

  // ---- IQORFolderEvents ----
  uint32_t Advise(rt::Ref<rt::Object> sink) override { return events_.advise(std::move(sink)); }
  void Unadvise(uint32_t cookie) override { events_.unadvise(cookie); }

  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 private:
  // Indexes into cmdFolder; they must match the buttons' places in the control array.
  static constexpr int16_t kAdd = 0, kDelete = 1;
  // The image list's pictures.
  static constexpr int32_t kOpenYellow = 1, kClosedYellow = 2, kOpenGrey = 3, kClosedGrey = 4;

  void SetDefaultCaptions();
  void InitDefaults();
  void ApplyButtonCaptions();
  void ApplyProperties();
  bool AddFolder(bool expanded);
  bool DeleteFolder();
  void UpdateButtons();
  void ShowEnabledState(bool enabled);
  void ResizeTree();
  void PositionButtons();
  void selectLevel(int16_t level, bool withFocus);
  void UserControl_ReadProperties(forms::PropertyBag& bag);
  void UserControl_WriteProperties(forms::PropertyBag& bag);
  void UserControl_EnterFocus();
  void cmdFolder_Click(int16_t index);
  // While collapsible_ is false a collapsed level is opened again, which keeps the whole chain in
  // view.
  void tvFolders_Collapse(forms::TreeNode& node);
  // Raises an event to every connected sink; true when a sink set bCancel.
  bool raiseEvent(int32_t dispid, bool withCancel);
  forms::CommandButton& button(int16_t index) { return cmdFolder[index]; }

  // The constituents are held by reference, so the constructor must bind all four in its
  // initializer list, and they cannot be pointed elsewhere later.
  forms::TreeView& tvFolders;
  forms::ControlArray<forms::CommandButton>& cmdFolder;
  forms::ImageList& imglFolder;
  forms::PictureBox& picAboutBoxIcon;

  // Invariant: 0 <= minCount_ <= maxCount_. Each setter checks against the other field, so order
  // matters to a caller: for 12 to 15 levels, MaxCount must go to 15 first, because 12 is refused
  // against the initial 10.
  int16_t minCount_ = 0, maxCount_ = 10;
  // A level's text is this prefix followed directly by its number, so the trailing blank in
  // "Folder Level " belongs to it.
  std::string folderRootName_;
  bool hideButtons_ = false;
  std::string captionAdd_, captionDel_;
  bool enabled_ = true;
  bool collapsible_ = false;
  int16_t lineStyle_ = 0, treeStyle_ = 5;
  // Sinks are kept as plain objects, so events reach them through invoke by dispatch identifier
  // and not through the virtual methods of __QORFolder.
  rt::ConnectionPoint<rt::Object> events_;
};

}  // namespace qorfolder
