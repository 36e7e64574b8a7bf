// The folder-levels control: its properties, the level chain (add, delete), the
// buttons and their events, the enabled look, the layout and the property bag.
//
// The tree is the only record of the levels: level i is node i, key "F<i>", text
// prefix & i, the child of level i - 1. After every add and delete the levels above
// the deepest are expanded and the deepest is collapsed.
#include "Common/QORFolder/QORFolderImpl.h"

#include <algorithm>

#include "Common/QORFolder/QORFolderStrings.h"
#include "Common/QORLIB/clsQORLibrary.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Picture.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/DialogService.h"

namespace qorfolder {
namespace {

constexpr const char* kAppTitle = "prjQORFolder";
constexpr const char* kReadPropertiesTitle = "QORFolder.ReadProperties";
constexpr forms::OleColor kWhite = 0xFFFFFF, kLightGrey = 0xC0C0C0;
// The tree leaves this much beside it for the buttons, which start 375 after it.
constexpr int32_t kButtonsSpace = 400, kButtonsGap = 375;

std::string levelKey(int32_t level) { return "F" + std::to_string(level); }

rt::Ref<forms::Picture> folderPicture(int32_t width, const char* source) {
  return rt::make<forms::Picture>(forms::pictureType::Bitmap, width, 15, source);
}

}  // namespace

QORFolder::QORFolder()
    : tvFolders(add<forms::TreeView>("tvFolders")),
      cmdFolder(addArray<forms::CommandButton>("cmdFolder")),
      imglFolder(add<forms::ImageList>("imglFolder")),
      picAboutBoxIcon(add<forms::PictureBox>("picAboutBoxIcon")) {
  // The design.
  Move(0, 0, 6285, 855);
  tvFolders.Move(0, 0, 4455, 810);
  cmdFolder.addElement(kDelete);
  button(kAdd).Move(4800, 0, 1410, 360);
  button(kAdd).setCaption("Add Folde&r");
  button(kDelete).Move(4800, 480, 1410, 360);
  button(kDelete).setCaption("D&elete Folder");
  imglFolder.Add(folderPicture(19, "folder-open-yellow"));
  imglFolder.Add(folderPicture(18, "folder-closed-yellow"));
  imglFolder.Add(folderPicture(19, "folder-open-grey"));
  imglFolder.Add(folderPicture(18, "folder-closed-grey"));
  tvFolders.setImageList(rt::Ref<rt::Object>(&imglFolder));
  picAboutBoxIcon.setVisible(false);
  picAboutBoxIcon.setTabStop(false);
  picAboutBoxIcon.setPicture(rt::make<forms::Picture>(forms::pictureType::Icon, 32, 32, "qorfolder-icon"));

  // Creation: each instance starts from the defaults with an empty tree.
  Initialize = [this] {
    tvFolders.Nodes().Clear();
    SetDefaultCaptions();
    InitDefaults();
    ApplyButtonCaptions();
  };
  ReadProperties = [this](forms::PropertyBag& bag) { UserControl_ReadProperties(bag); };
  WriteProperties = [this](forms::PropertyBag& bag) { UserControl_WriteProperties(bag); };
  Resize = [this] {
    ResizeTree();
    PositionButtons();
  };
  EnterFocus = [this] { UserControl_EnterFocus(); };
  cmdFolder.wire([this](forms::CommandButton& b) { b.Click = [this, &b] { cmdFolder_Click(b.Index()); }; });
  tvFolders.NodeClick = [this](forms::TreeNode&) { raiseEvent(dispid_events::Change, false); };
  tvFolders.Collapse = [this](forms::TreeNode& node) { tvFolders_Collapse(node); };
}

// ---- Creation ----

void QORFolder::SetDefaultCaptions() {
  button(kDelete).setCaption(strings().load(text::DeleteButton));
  button(kAdd).setCaption(strings().load(text::AddButton));
}

void QORFolder::InitDefaults() {
  minCount_ = 0;
  maxCount_ = 10;
  folderRootName_ = strings().load(text::RootName);
  hideButtons_ = false;
  captionAdd_ = strings().load(text::AddButton);
  captionDel_ = strings().load(text::DeleteButton);
  enabled_ = true;
  collapsible_ = false;
  lineStyle_ = 0;
  treeStyle_ = 5;
}

void QORFolder::ApplyButtonCaptions() {
  button(kAdd).setCaption(captionAdd_);
  button(kDelete).setCaption(captionDel_);
  UpdateButtons();
}

void QORFolder::ApplyProperties() {
  button(kAdd).setCaption(captionAdd_);
  button(kDelete).setCaption(captionDel_);
  tvFolders.setLineStyle(lineStyle_);
  tvFolders.setStyle(treeStyle_);
}

// ---- Properties ----

int16_t QORFolder::get_Count() { return static_cast<int16_t>(tvFolders.Nodes().Count()); }

void QORFolder::put_MaxCount(int16_t value) {
  if (value < 0 || value < minCount_) raiseFolderError(InvalidPropertyValue);
  maxCount_ = value;
  UpdateButtons();
  PropertyChanged("MaxCount");
}

void QORFolder::put_MinCount(int16_t value) {
  if (value < 0 || value > maxCount_) raiseFolderError(InvalidPropertyValue);
  minCount_ = value;
  UpdateButtons();
  PropertyChanged("MinCount");
}

int16_t QORFolder::get_Selected() {
  forms::TreeNode* node = tvFolders.SelectedItem();
  return node ? static_cast<int16_t>(node->Index()) : int16_t{-1};
}

void QORFolder::put_Selected(int16_t value) {
  if (!enabled_) return;
  if (value > get_Count()) raiseFolderError(InvalidPropertyValue);
  selectLevel(value, true);
  PropertyChanged("Selected");
}

// Selects a level on the tree (the tree's own error for a level that is not
// there), and moves the keyboard focus to the tree when asked.
void QORFolder::selectLevel(int16_t level, bool withFocus) {
  tvFolders.setSelectedItem(&tvFolders.Nodes().Item(rt::Variant(int32_t{level})));
  if (withFocus) tvFolders.SetFocus();
}

void QORFolder::put_FolderRootName(const std::string& value) {
  if (get_Count() > 0) raiseFolderError(FoldersExist);
  folderRootName_ = value;
  PropertyChanged("FolderRootName");
}

void QORFolder::put_HideButtons(bool value) {
  hideButtons_ = value;
  for (int16_t i : {kAdd, kDelete}) {
    button(i).setVisible(!value);
    button(i).setCaption(std::string(button(i).Caption()));
  }
  ResizeTree();
  PositionButtons();
}

void QORFolder::put_CaptionAddButton(const std::string& value) {
  if (rt::trim(value).empty()) raiseFolderError(InvalidPropertyValue);
  captionAdd_ = value;
  button(kAdd).setCaption(value);
  PropertyChanged("CaptionAddButton");
}

void QORFolder::put_CaptionDelButton(const std::string& value) {
  if (rt::trim(value).empty()) raiseFolderError(InvalidPropertyValue);
  captionDel_ = value;
  button(kDelete).setCaption(value);
  PropertyChanged("CaptionDelButton");
}

void QORFolder::put_Enabled(bool value) {
  enabled_ = value;
  tvFolders.setEnabled(value);
  button(kAdd).setEnabled(value);
  button(kDelete).setEnabled(value);
  picAboutBoxIcon.setEnabled(value);
  if (value) UpdateButtons();
  ShowEnabledState(value);
  setEnabled(value);
}

void QORFolder::put_LineStyle(int16_t value) {
  if (value != 0 && value != 1) raiseFolderError(InvalidPropertyValue);
  lineStyle_ = value;
}

void QORFolder::put_TreeStyle(int16_t value) {
  if (value != forms::treeStyle::LinesPictureText && value != forms::treeStyle::LinesPlusMinusPictureText) {
    raiseFolderError(InvalidPropertyValue);
  }
  treeStyle_ = value;
}

void QORFolder::ShowAboutBox() {
  auto library = rt::queryInterface<qorlib::_clsQORLibrary>(rt::GlobalObject(qorlib::kProgIdQORLibrary));
  library->QORAboutBox(picAboutBoxIcon.Picture().get(), kAppTitle, "4", "0", "0",
                       strings().load(text::LegalNotice));
}

// ---- The level chain ----

bool QORFolder::AddFolder(bool expanded) {
  if (!enabled_) return true;
  int32_t n = get_Count();
  if (n >= maxCount_) return false;  // MaxFoldersReached, never shown to a host

  forms::TreeNode* node = nullptr;
  try {
    forms::TreeNodes& nodes = tvFolders.Nodes();
    std::string text = folderRootName_ + std::to_string(n + 1);
    if (n == 0) {
      node = &nodes.Add(rt::Variant::missing(), forms::treeRelation::Last, levelKey(1), text,
                        rt::Variant(kClosedYellow));
      node->setExpandedImage(rt::Variant(kOpenYellow));
      node->setExpanded(false);
      tvFolders.setSelectedItem(node);
    } else {
      node = &nodes.Add(rt::Variant(levelKey(n)), forms::treeRelation::Child, levelKey(n + 1), text,
                        rt::Variant(kClosedYellow));
      node->setExpandedImage(rt::Variant(kOpenYellow));
      node->setExpanded(expanded);
    }
  } catch (const rt::Error&) {
    UpdateButtons();
    return false;
  }
  // The level is there: a selection or focus that cannot follow yet (the host's
  // form is not shown) does not undo it, so the answer stays True.
  try {
    put_Selected(static_cast<int16_t>(n + 1));
  } catch (const rt::Error&) {
  }
  try {
    node->EnsureVisible();
  } catch (const rt::Error&) {
  }
  UpdateButtons();
  return true;
}

bool QORFolder::DeleteFolder() {
  if (!enabled_) return true;
  int16_t n = get_Count();
  if (n <= minCount_) {  // MinFoldersReached, never shown to a host
    UpdateButtons();
    return false;
  }
  int16_t selected = get_Selected();

  // The chain is built again one level shorter.
  tvFolders.Nodes().Clear();
  for (int16_t i = 1; i < n; ++i) AddFolder(false);
  int16_t count = get_Count();
  try {
    if (count > 0) tvFolders.Nodes().Item(rt::Variant(int32_t{count})).setExpanded(false);
    // A selection below the first level stays where it was, or on the new deepest.
    if (selected > 1 && count > 0) selectLevel(std::min(selected, count), false);
  } catch (const rt::Error&) {
  }
  tvFolders.Refresh();
  UpdateButtons();
  return count == n - 1;
}

void QORFolder::UpdateButtons() {
  int16_t n = get_Count();
  button(kAdd).setEnabled(n < maxCount_);
  button(kDelete).setEnabled(n > minCount_);
}

// ---- Buttons and tree ----

bool QORFolder::raiseEvent(int32_t id, bool withCancel) {
  rt::Variant cancel(false);
  std::vector<rt::Variant> args;
  if (withCancel) args.push_back(rt::Variant::byRef(cancel));
  events_.fire([&](rt::Object& sink) { sink.invoke(id, rt::InvokeKind::Method, args); });
  return rt::CBool(cancel);
}

void QORFolder::cmdFolder_Click(int16_t index) {
  if (index == kAdd) {
    if (raiseEvent(dispid_events::QueryAdd, true)) return;
    if (get_Count() > maxCount_) return;
    if (!AddFolder(false)) {
      // No caller to receive the failure: the person is told, the host and the
      // control go on.
      sys::dialogs().messageBox(std::to_string(UnableToAddDeleteFolder) + " : " + GetErrorText(UnableToAddDeleteFolder),
                                sys::mb::Critical, "QORFolder");
      return;
    }
  } else {
    if (raiseEvent(dispid_events::QueryDelete, true)) return;
    if (!DeleteFolder()) {
      sys::dialogs().messageBox(std::to_string(UnableToAddDeleteFolder) + " : " + GetErrorText(UnableToAddDeleteFolder),
                                sys::mb::Critical, "QORFolder");
      return;
    }
  }
  raiseEvent(dispid_events::Change, false);
}

void QORFolder::tvFolders_Collapse(forms::TreeNode& node) {
  // A level the person closes opens again unless the host allows collapsing.
  if (!collapsible_ && node.Children() > 0) node.setExpanded(true);
}

// ---- Look and layout ----

void QORFolder::ShowEnabledState(bool enabled) {
  tvFolders.setBackColor(enabled ? kWhite : kLightGrey);
  for (const rt::Variant& v : tvFolders.Nodes().enumerate()) {
    auto* node = static_cast<forms::TreeNode*>(v.asObject().get());
    node->setImage(rt::Variant(enabled ? kClosedYellow : kClosedGrey));
    node->setExpandedImage(rt::Variant(enabled ? kOpenYellow : kOpenGrey));
  }
  tvFolders.Refresh();
  Refresh();
}

void QORFolder::ResizeTree() {
  if (hideButtons_) {
    tvFolders.Move(tvFolders.Left(), tvFolders.Top(), Width(), Height());
    return;
  }
  int32_t width = std::max(Width() - button(kAdd).Width() - kButtonsSpace, 0);
  tvFolders.Move(tvFolders.Left(), tvFolders.Top(), width, std::max(Height(), 0));
}

void QORFolder::PositionButtons() {
  for (int16_t i : {kAdd, kDelete}) button(i).setLeft(tvFolders.Width() + kButtonsGap);
}

void QORFolder::UserControl_EnterFocus() {
  // Backwards with Shift+Tab: the last constituent, when it can take the focus.
  if (!forms::keyboard().isDown(forms::key::Shift)) return;
  try {
    button(kDelete).SetFocus();
  } catch (const rt::Error&) {
  }
}

// ---- Property bag ----

void QORFolder::UserControl_WriteProperties(forms::PropertyBag& bag) {
  bag.WriteProperty("MinCount", rt::Variant(minCount_), rt::Variant(int16_t{0}));
  bag.WriteProperty("MaxCount", rt::Variant(maxCount_), rt::Variant(int16_t{10}));
  bag.WriteProperty("FolderRootName", rt::Variant(folderRootName_), rt::Variant(strings().load(text::RootName)));
  bag.WriteProperty("HideButtons", rt::Variant(hideButtons_), rt::Variant(false));
  bag.WriteProperty("Enabled", rt::Variant(enabled_), rt::Variant(int16_t{1}));
  bag.WriteProperty("Collapsible", rt::Variant(collapsible_), rt::Variant(false));
  bag.WriteProperty("CaptionAddButton", rt::Variant(captionAdd_), rt::Variant(strings().load(text::AddButton)));
  bag.WriteProperty("CaptionDelButton", rt::Variant(captionDel_), rt::Variant(strings().load(text::DeleteButton)));
  bag.WriteProperty("LineStyle", rt::Variant(lineStyle_), rt::Variant(int16_t{0}));
  bag.WriteProperty("TreeStyle", rt::Variant(treeStyle_), rt::Variant(int16_t{5}));
}

void QORFolder::UserControl_ReadProperties(forms::PropertyBag& bag) {
  auto integer = [&](const char* key, int16_t dflt) { return rt::CInt(bag.ReadProperty(key, rt::Variant(dflt))); };
  auto boolean = [&](const char* key, bool dflt) { return rt::CBool(bag.ReadProperty(key, rt::Variant(dflt))); };
  auto textOf = [&](const char* key, int32_t id) {
    return rt::CStr(bag.ReadProperty(key, rt::Variant(strings().load(id))));
  };
  // The two styles are kept as 32-bit numbers and narrowed.
  auto style = [&](const char* key, int16_t dflt) {
    return static_cast<int16_t>(rt::CLng(bag.ReadProperty(key, rt::Variant(int32_t{dflt}))));
  };
  try {
    put_MaxCount(integer("MaxCount", 10));
    put_MinCount(integer("MinCount", 0));
    put_FolderRootName(textOf("FolderRootName", text::RootName));
    put_HideButtons(boolean("HideButtons", false));
    put_Enabled(boolean("Enabled", true));
    put_Collapsible(boolean("Collapsible", false));
    put_CaptionAddButton(textOf("CaptionAddButton", text::AddButton));
    put_CaptionDelButton(textOf("CaptionDelButton", text::DeleteButton));
    put_LineStyle(style("LineStyle", 0));
    put_TreeStyle(style("TreeStyle", 5));
    ApplyProperties();
  } catch (const rt::Error& e) {
    // The rest keep their defaults; the control stays usable.
    sys::dialogs().messageBox(std::to_string(e.number()) + " : " + e.description(), sys::mb::Critical,
                              kReadPropertiesTitle);
  }
}

// ---- Late binding ----

namespace {

using V = std::vector<rt::Variant>;
using Self = QORFolder;

const rt::DispatchMap<Self>& folderMembers() {
  static const rt::DispatchMap<Self> map = [] {
    rt::DispatchMap<Self> m;
    m.method("ShowAboutBox", dispid::ShowAboutBox, [](Self& o, V&) {
      o.ShowAboutBox();
      return rt::Variant();
    });
    m.property("Count", dispid::Count, [](Self& o, V&) { return rt::Variant(o.get_Count()); });
    m.property(
        "MaxCount", dispid::MaxCount, [](Self& o, V&) { return rt::Variant(o.get_MaxCount()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_MaxCount(rt::CInt(v)); });
    m.property(
        "MinCount", dispid::MinCount, [](Self& o, V&) { return rt::Variant(o.get_MinCount()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_MinCount(rt::CInt(v)); });
    m.property(
        "Selected", dispid::Selected, [](Self& o, V&) { return rt::Variant(o.get_Selected()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_Selected(rt::CInt(v)); });
    m.property(
        "FolderRootName", dispid::FolderRootName, [](Self& o, V&) { return rt::Variant(o.get_FolderRootName()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_FolderRootName(rt::CStr(v)); });
    m.method("Add", dispid::Add, [](Self& o, V&) { return rt::Variant(o.Add()); });
    m.method("Delete", dispid::Delete, [](Self& o, V&) { return rt::Variant(o.Delete()); });
    m.property(
        "HideButtons", dispid::HideButtons, [](Self& o, V&) { return rt::Variant(o.get_HideButtons()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_HideButtons(rt::CBool(v)); });
    m.property(
        "CaptionAddButton", dispid::CaptionAddButton,
        [](Self& o, V&) { return rt::Variant(o.get_CaptionAddButton()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_CaptionAddButton(rt::CStr(v)); });
    m.property(
        "CaptionDelButton", dispid::CaptionDelButton,
        [](Self& o, V&) { return rt::Variant(o.get_CaptionDelButton()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_CaptionDelButton(rt::CStr(v)); });
    m.property(
        "Enabled", dispid::Enabled, [](Self& o, V&) { return rt::Variant(o.get_Enabled()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_Enabled(rt::CBool(v)); });
    m.property(
        "Collapsible", dispid::Collapsible, [](Self& o, V&) { return rt::Variant(o.get_Collapsible()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_Collapsible(rt::CBool(v)); });
    m.property(
        "LineStyle", dispid::LineStyle, [](Self& o, V&) { return rt::Variant(o.get_LineStyle()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_LineStyle(rt::CInt(v)); });
    m.property(
        "TreeStyle", dispid::TreeStyle, [](Self& o, V&) { return rt::Variant(o.get_TreeStyle()); },
        [](Self& o, V&, const rt::Variant& v) { o.put_TreeStyle(rt::CInt(v)); });
    return m;
  }();
  return map;
}

}  // namespace

int32_t QORFolder::idOfName(const std::string& name) { return forms::idOfOwnMember(*this, folderMembers(), name); }

rt::Variant QORFolder::invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  return forms::invokeOwnMember(*this, folderMembers(), id, kind, args);
}

}  // namespace qorfolder
