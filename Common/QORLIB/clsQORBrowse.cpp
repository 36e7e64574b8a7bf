/*
 * Shows a folder dialog and remembers the chosen folder as Path. The owner window must be set
 * before Browse is called; title and options may be set as well. The request is tried first
 * through the dialog's automation form and, if that raises an error, through its function form.
 * Both report "no folder" as empty text, which leaves the remembered path alone. Path itself is
 * not part of the request.
 */
#include "Common/QORLIB/clsQORBrowse.h"

#include "Common/QORLIB/QorLib4Classes.h"
#include "Common/QORLIB/QorLib4Errors.h"
#include "Common/QORLIB/QorLib4Strings.h"
#include "Common/QORLIB/clsQORLibrary.h"
#include "Platform/Forms/FolderDialog.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Text.h"

namespace qorlib {
namespace {

constexpr int32_t kTextOwnerNotSet = 10013;
// The path buffer of the dialog's function form.
constexpr int32_t kPathBuffer = 512;

class clsQORBrowse : public _clsQORBrowse {
 public:
  std::string typeName() const override { return "clsQORBrowse"; }

  void Browse() override {
    std::string folder = BrowseFolder();
    // Empty text stands for a cancel or an unusable choice, so an earlier path survives it.
    if (!folder.empty()) m_strPath = folder;
  }

  std::string get_Path() override { return m_strPath; }
  void put_Path(const std::string& value) override { m_strPath = value; }
  std::string get_Title() override { return m_strTitle; }
  void put_Title(const std::string& value) override { m_strTitle = value; }
  int32_t get_Owner() override { return m_lOwner; }
  void put_Owner(int32_t value) override { m_lOwner = value; }
  bool get_EditBox() override { return m_bEditBox; }
  void put_EditBox(bool value) override { m_bEditBox = value; }
  bool get_FoldersOnly() override { return m_bFoldersOnly; }
  void put_FoldersOnly(bool value) override { m_bFoldersOnly = value; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  // The chosen folder, or empty text when the user cancelled or chose an item that
  // is no file-system folder.
  std::string BrowseFolder() {
    // Checked before the request is built, so no dialog appears without an owner.
    if (m_lOwner == 0) {
      rt::raise(QOR_ERR_BROWSE_OWNER_NOT_SET, "clsQORBrowse.BrowseFolder()", strings().load(kTextOwnerNotSet));
    }
    forms::FolderRequest request;
    request.owner = m_lOwner;
    request.title = m_strTitle;
    // Each option adds its flag at most once; with both options off the flags are 0.
    request.flags = (m_bFoldersOnly ? forms::folderFlag::ReturnOnlyFileSystemDirs : 0) +
                    (m_bEditBox ? forms::folderFlag::EditBox : 0);
    // Only an error leads to the second form. A cancel returns empty text normally and leaves the
    // method here, so the user is not shown a second dialog after cancelling the first.
    try {
      return throughAutomation(request);
    } catch (const rt::Error&) {
      // The automation form failed: the dialog's function form serves instead.
    }
    return throughFunction(request);
  }

  static std::string throughAutomation(const forms::FolderRequest& request) {
    rt::Ref<rt::Object> folder = forms::folderDialogs().browseForFolderObject(request);
    // No folder object means that nothing was chosen; returning here also keeps the calls below
    // from running on a null object.
    if (!folder) return {};
    rt::Ref<rt::Object> items = rt::callMethod(folder.get(), "Items").asObject();
    rt::Ref<rt::Object> item = rt::callMethod(items.get(), "Item").asObject();
    // Virtual folders can be picked in the dialog but have no file-system path, so this is asked
    // before Path is read.
    if (!rt::CBool(rt::getProperty(item.get(), "IsFileSystem"))) return {};
    return rt::CStr(rt::getProperty(item.get(), "Path"));
  }

  static std::string throughFunction(const forms::FolderRequest& request) {
    std::optional<std::string> path = forms::folderDialogs().browseForFolderPath(request);
    // The length must stay below 512 to leave room for at least one closing zero. A path of 511
    // still passes; one of 512 is treated like a cancel.
    if (!path || rt::len(*path) >= kPathBuffer) return {};
    // Fills the text up to the fixed buffer size, as a C function would leave it: a path of length
    // 10 is followed by 502 zero characters. The library's converter then turns the buffer into
    // ordinary text.
    std::string buffer = *path + std::string(static_cast<size_t>(kPathBuffer - rt::len(*path)), '\0');
    auto library = rt::queryInterface<_clsQORLibrary>(rt::GlobalObject(kProgIdQORLibrary));
    return library->QORCStrToVBStr(buffer);
  }

  static const rt::DispatchMap<clsQORBrowse>& members() {
    using V = std::vector<rt::Variant>;
    using rt::Variant;
    static const rt::DispatchMap<clsQORBrowse> map = [] {
      rt::DispatchMap<clsQORBrowse> m;
      namespace d = dispid_browse;
      m.method("Browse", d::Browse, [](clsQORBrowse& o, V&) {
        o.Browse();
        return Variant();
      });
      // Late-bound writes convert the value first and store it afterwards, so a value that cannot
      // be converted raises its error and leaves the field unchanged. The other properties follow
      // the same pattern.
      m.property("Path", d::Path, [](clsQORBrowse& o, V&) { return Variant(o.m_strPath); },
                 [](clsQORBrowse& o, V&, const Variant& v) { o.m_strPath = rt::CStr(v); });
      m.property("Title", d::Title, [](clsQORBrowse& o, V&) { return Variant(o.m_strTitle); },
                 [](clsQORBrowse& o, V&, const Variant& v) { o.m_strTitle = rt::CStr(v); });
      m.property("Owner", d::Owner, [](clsQORBrowse& o, V&) { return Variant(o.m_lOwner); },
                 [](clsQORBrowse& o, V&, const Variant& v) { o.m_lOwner = rt::CLng(v); });
      m.property("EditBox", d::EditBox, [](clsQORBrowse& o, V&) { return Variant(o.m_bEditBox); },
                 [](clsQORBrowse& o, V&, const Variant& v) { o.m_bEditBox = rt::CBool(v); });
      m.property("FoldersOnly", d::FoldersOnly, [](clsQORBrowse& o, V&) { return Variant(o.m_bFoldersOnly); },
                 [](clsQORBrowse& o, V&, const Variant& v) { o.m_bFoldersOnly = rt::CBool(v); });
      return m;
    }();
    return map;
  }

  std::string m_strPath;
  std::string m_strTitle;
  // Zero doubles as the "not set" mark, so a new object cannot browse until an owner is given.
  int32_t m_lOwner = 0;
  bool m_bEditBox = false;
  bool m_bFoldersOnly = false;
};

}  // namespace

rt::Ref<rt::Object> newQORBrowse() { return rt::Ref<rt::Object>(rt::make<clsQORBrowse>()); }

}  // namespace qorlib
