// The batch tree's public face: construction, design properties, layout, the log
// box, the saved settings and late binding.
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Picture.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/Settings.h"
#include "Tools/ZudRunner-OC5/QORBatchViewer.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"
#include "Tools/ZudRunner-OC5/frmImport.h"

namespace zud {
namespace {

constexpr int32_t kMinimumSize = 500;      // twips
constexpr int32_t kLogHeight = 1500;       // twips, at design time
constexpr int32_t kNodePictureSize = 240;  // twips

const char* boolText(bool on) { return on ? "True" : "False"; }

// The design properties in the order they are kept in the host's property bag.
struct DesignProperty {
  int32_t entryId;
  bool QORBatchViewer::*flag;
};

}  // namespace

QORBatchViewer::QORBatchViewer()
    : tvUpgrade(add<forms::TreeView>("tvUpgrade")),
      imglUpgrade(add<forms::ImageList>("imglUpgrade")),
      txtMessage(add<forms::TextBox>("txtMessage")),
      mnuDocument(add<forms::Menu>("mnuDocument")),
      mnuDocumentRelease(add<forms::Menu>("mnuDocumentRelease", &mnuDocument)),
      mnuDocumentDelete(add<forms::Menu>("mnuDocumentDelete", &mnuDocument)),
      mnuDocumentMakeSuspended(add<forms::Menu>("mnuDocumentMakeSuspended", &mnuDocument)),
      mnuDocumentSep(add<forms::Menu>("mnuDocumentSep", &mnuDocument)),
      mnuDocumentKeepAfterRelease(add<forms::Menu>("mnuDocumentKeepAfterRelease", &mnuDocument)),
      mnuForm(add<forms::Menu>("mnuForm")),
      mnuFormImport(add<forms::Menu>("mnuFormImport", &mnuForm)),
      mnuScript(add<forms::Menu>("mnuScript")),
      mnuScriptSetup(add<forms::Menu>("mnuScriptSetup", &mnuScript)),
      mnuScriptPublish(add<forms::Menu>("mnuScriptPublish", &mnuScript)),
      mnuScriptChange(add<forms::Menu>("mnuScriptChange", &mnuScript)),
      mnuScriptUpgrade(add<forms::Menu>("mnuScriptUpgrade", &mnuScript)),
      mnuScriptSep(add<forms::Menu>("mnuScriptSep", &mnuScript)),
      mnuScriptAutoPublish(add<forms::Menu>("mnuScriptAutoPublish", &mnuScript)) {
  for (forms::Menu* top : {&mnuDocument, &mnuForm, &mnuScript}) top->setVisible(false);
  mnuDocumentSep.setCaption("-");
  mnuScriptSep.setCaption("-");
  mnuDocumentKeepAfterRelease.setChecked(true);
  mnuScriptAutoPublish.setChecked(true);
  txtMessage.setMultiLine(true);
  txtMessage.setLocked(true);
  txtMessage.setHeight(kLogHeight);
  tvUpgrade.setImageList(rt::Ref<rt::Object>(&imglUpgrade));
  for (int32_t kind = BatchDefNode; kind <= OutOfDateNode; ++kind) {
    imglUpgrade.Add(rt::make<forms::Picture>(forms::pictureType::Bitmap, kNodePictureSize, kNodePictureSize,
                                             nodePictureFile(kind)));
  }
  wireProperties();
  wireCommands();
}

QORBatchViewer::~QORBatchViewer() = default;

void QORBatchViewer::loadMenuCaptions() {
  const std::pair<forms::Menu*, int32_t> captions[] = {
      {&mnuDocument, ui::DocumentMenu},        {&mnuDocumentRelease, ui::ReleaseItem},
      {&mnuDocumentDelete, ui::DeleteItem},    {&mnuDocumentMakeSuspended, ui::SuspendItem},
      {&mnuDocumentKeepAfterRelease, ui::KeepItem}, {&mnuForm, ui::FormMenu},
      {&mnuFormImport, ui::ImportItem},        {&mnuScript, ui::ScriptMenu},
      {&mnuScriptSetup, ui::SetupItem},        {&mnuScriptPublish, ui::PublishItem},
      {&mnuScriptChange, ui::ChangeItem},      {&mnuScriptUpgrade, ui::UpgradeItem},
      {&mnuScriptAutoPublish, ui::AutoPublishItem},
  };
  for (const auto& [menu, id] : captions) menu->setCaption(loadText(id));
}

void QORBatchViewer::wireProperties() {
  static const DesignProperty properties[] = {
      {ui::PropDocumentNodes, &QORBatchViewer::visibleDocumentNodes_},
      {ui::PropScriptNodes, &QORBatchViewer::visibleScriptNodes_},
      {ui::PropDocumentDefNodes, &QORBatchViewer::visibleDocumentDefNodes_},
      {ui::PropOutOfDateNodes, &QORBatchViewer::visibleOutOfDateNodes_},
      {ui::PropFormDefNodes, &QORBatchViewer::visibleFormDefNodes_},
      {ui::PropLog, &QORBatchViewer::visibleLog_},
  };
  Initialize = [this] {
    try {
      loadMenuCaptions();
      for (const auto& p : properties) this->*p.flag = true;
    } catch (const rt::Error& e) {
      sys::dialogs().messageBox("UserControl_Initialize: " + e.description(), sys::mb::OKOnly, kFileDescription);
    }
  };
  ReadProperties = [this](forms::PropertyBag& bag) {
    for (const auto& p : properties) this->*p.flag = rt::CBool(bag.ReadProperty(loadText(p.entryId), rt::Variant(true)));
    txtMessage.setVisible(visibleLog_);
  };
  WriteProperties = [this](forms::PropertyBag& bag) {
    for (const auto& p : properties) bag.WriteProperty(loadText(p.entryId), rt::Variant(this->*p.flag));
  };
  Resize = [this] { Layout(); };
  Show = [this] { shown(); };
  tvUpgrade.MouseDown = [this](int16_t button, int16_t, float, float) { mouseButton_ = button; };
  tvUpgrade.NodeClick = [this](forms::TreeNode& node) { nodeClicked(node); };
  // Keys choose nodes as a left click does; the menu key or Shift+F10 opens the
  // chosen node's menu, as a right click does.
  tvUpgrade.KeyDown = [this](int16_t& keyCode, int16_t shift) {
    const bool menuKey = keyCode == forms::key::Apps || (keyCode == forms::key::F10 && shift == forms::shift::Shift);
    mouseButton_ = menuKey ? forms::button::Right : forms::button::Left;
    if (!menuKey || !tvUpgrade.SelectedItem()) return;
    keyCode = 0;
    nodeClicked(*tvUpgrade.SelectedItem());
  };
}

void QORBatchViewer::setVisibleLog(bool on) {
  visibleLog_ = on;
  txtMessage.setVisible(on);
  Layout();
  PropertyChanged("VisibleLog");
}

void QORBatchViewer::setNodeFlag(bool& flag, bool on, const char* entry) {
  flag = on;
  Refresh(false);
  PropertyChanged(entry);
}

void QORBatchViewer::Layout() {
  if (Width() < kMinimumSize) setWidth(kMinimumSize);
  if (Height() < kMinimumSize) setHeight(kMinimumSize);
  const int32_t logHeight = txtMessage.Height();
  const bool logShown = visibleLog_ && logHeight < Height();
  const int32_t treeHeight = logShown ? Height() - logHeight : Height();
  tvUpgrade.Move(0, 0, Width(), treeHeight);
  txtMessage.Move(0, treeHeight, Width(), logHeight);
}

void QORBatchViewer::AppendLog(const std::string& line) {
  try {
    txtMessage.setText(txtMessage.Text() + "\r\n" + line);
    // The caret counts characters, not the bytes of their encoding.
    txtMessage.setSelStart(rt::len(txtMessage.Text()) - 1);
    txtMessage.setSelLength(0);
  } catch (const rt::Error&) {
    try {
      txtMessage.setText(line);
    } catch (const rt::Error&) {
      // The box takes nothing more; the line is lost.
    }
  }
}

void QORBatchViewer::SaveState(const std::string& strAPPName) {
  frmImport& dialog = frmImport::instance();
  const std::string import = loadText(ui::ImportSection);
  sys::SaveSetting(strAPPName, import, loadText(ui::KeyImagesPath), dialog.ImagePath);
  sys::SaveSetting(strAPPName, import, loadText(ui::KeyDocumentCount), std::to_string(dialog.DocumentCount));
  sys::SaveSetting(strAPPName, import, loadText(ui::KeyPageCount), std::to_string(dialog.ImageCount));
  sys::SaveSetting(strAPPName, import, loadText(ui::KeyAutoMove), boolText(dialog.AutoMove));
  sys::SaveSetting(strAPPName, loadText(ui::DocumentMenu), loadText(ui::KeyKeepReleased),
                   boolText(mnuDocumentKeepAfterRelease.Checked()));
  sys::SaveSetting(strAPPName, loadText(ui::ScriptMenu), loadText(ui::KeyAutoPublish),
                   boolText(mnuScriptAutoPublish.Checked()));
}

void QORBatchViewer::LoadState(const std::string& strAPPName) {
  frmImport& dialog = frmImport::instance();
  const std::string import = loadText(ui::ImportSection);
  auto read = [&](const std::string& section, int32_t key, const std::string& def) {
    return rt::Variant(sys::GetSetting(strAPPName, section, loadText(key), def));
  };
  // Without a stored folder the import offers the pack's own sample pages.
  dialog.ImagePath = rt::CStr(read(import, ui::KeyImagesPath, defaultSamplesFolder()));
  dialog.DocumentCount = rt::CInt(read(import, ui::KeyDocumentCount, "1"));
  dialog.ImageCount = rt::CInt(read(import, ui::KeyPageCount, "6"));
  dialog.AutoMove = rt::CBool(read(import, ui::KeyAutoMove, "True"));
  mnuDocumentKeepAfterRelease.setChecked(rt::CBool(read(loadText(ui::DocumentMenu), ui::KeyKeepReleased, "True")));
  mnuScriptAutoPublish.setChecked(rt::CBool(read(loadText(ui::ScriptMenu), ui::KeyAutoPublish, "True")));
}

int32_t QORBatchViewer::idOfName(const std::string& name) {
  static const std::pair<const char*, int32_t> names[] = {
      {"Refresh", viewerDispid::Refresh},
      {"SaveState", viewerDispid::SaveState},
      {"LoadState", viewerDispid::LoadState},
      {"VisibleLog", viewerDispid::VisibleLog},
      {"VisibleDocumentNodes", viewerDispid::VisibleDocumentNodes},
      {"VisibleScriptNodes", viewerDispid::VisibleScriptNodes},
      {"VisibleDocumentDefNodes", viewerDispid::VisibleDocumentDefNodes},
      {"VisibleOutOfDateNodes", viewerDispid::VisibleOutOfDateNodes},
      {"VisibleFormDefNodes", viewerDispid::VisibleFormDefNodes},
      {"NodeCount", viewerDispid::NodeCount},
  };
  for (const auto& [member, id] : names) {
    if (rt::memberKey(name) == rt::memberKey(member)) return id;
  }
  return UserControl::idOfName(name);
}

rt::Variant QORBatchViewer::invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  using Getter = bool (QORBatchViewer::*)() const;
  using Setter = void (QORBatchViewer::*)(bool);
  auto flag = [&](Getter get, Setter set) {
    if (kind == rt::InvokeKind::PropertyPut) {
      (this->*set)(rt::CBool(rt::arg(args, 0)));
      return rt::Variant();
    }
    return rt::Variant((this->*get)());
  };
  switch (id) {
    case viewerDispid::Refresh:
      Refresh(args.empty() || rt::arg(args, 0).isMissing() ? false : rt::CBool(rt::arg(args, 0)));
      return {};
    case viewerDispid::SaveState: SaveState(rt::CStr(rt::arg(args, 0))); return {};
    case viewerDispid::LoadState: LoadState(rt::CStr(rt::arg(args, 0))); return {};
    case viewerDispid::NodeCount: return rt::Variant(NodeCount());
    case viewerDispid::VisibleLog: return flag(&QORBatchViewer::VisibleLog, &QORBatchViewer::setVisibleLog);
    case viewerDispid::VisibleDocumentNodes:
      return flag(&QORBatchViewer::VisibleDocumentNodes, &QORBatchViewer::setVisibleDocumentNodes);
    case viewerDispid::VisibleScriptNodes:
      return flag(&QORBatchViewer::VisibleScriptNodes, &QORBatchViewer::setVisibleScriptNodes);
    case viewerDispid::VisibleDocumentDefNodes:
      return flag(&QORBatchViewer::VisibleDocumentDefNodes, &QORBatchViewer::setVisibleDocumentDefNodes);
    case viewerDispid::VisibleOutOfDateNodes:
      return flag(&QORBatchViewer::VisibleOutOfDateNodes, &QORBatchViewer::setVisibleOutOfDateNodes);
    case viewerDispid::VisibleFormDefNodes:
      return flag(&QORBatchViewer::VisibleFormDefNodes, &QORBatchViewer::setVisibleFormDefNodes);
    default:
      return UserControl::invoke(id, kind, args);
  }
}

}  // namespace zud
