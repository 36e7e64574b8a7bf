#include "Platform/Forms/FolderDialog.h"

#include "Platform/Forms/Service.h"
#include "Platform/Runtime/Dispatch.h"

namespace forms {
namespace {

using V = std::vector<rt::Variant>;

// The chosen item: IsFileSystem and Path.
class FolderItem : public rt::Object {
 public:
  FolderItem(std::string path, bool isFileSystem) : path_(std::move(path)), isFileSystem_(isFileSystem) {}
  std::string typeName() const override { return "FolderItem"; }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<FolderItem>& members() {
    static const rt::DispatchMap<FolderItem> map = [] {
      rt::DispatchMap<FolderItem> m;
      m.property("Path", 1, [](FolderItem& i, V&) { return rt::Variant(i.path_); });
      m.property("IsFileSystem", 2, [](FolderItem& i, V&) { return rt::Variant(i.isFileSystem_); });
      return m;
    }();
    return map;
  }
  std::string path_;
  bool isFileSystem_;
};

// The items of the chosen folder: Item() without an index is the folder's own item.
class FolderItems : public rt::Object {
 public:
  explicit FolderItems(rt::Ref<FolderItem> self) : self_(std::move(self)) {}
  std::string typeName() const override { return "FolderItems"; }
  int32_t idOfName(const std::string& n) override { return rt::memberKey(n) == "item" ? 1 : rt::DISPID_UNKNOWN; }
  rt::Variant invoke(int32_t id, rt::InvokeKind, V&) override {
    if (id != 1) rt::raise(rt::err::NoSuchMember);
    return rt::Variant(self_);
  }

 private:
  rt::Ref<FolderItem> self_;
};

class Folder : public rt::Object {
 public:
  Folder(std::string path, bool isFileSystem)
      : items_(rt::make<FolderItems>(rt::make<FolderItem>(std::move(path), isFileSystem))) {}
  std::string typeName() const override { return "Folder"; }
  int32_t idOfName(const std::string& n) override { return rt::memberKey(n) == "items" ? 1 : rt::DISPID_UNKNOWN; }
  rt::Variant invoke(int32_t id, rt::InvokeKind, V&) override {
    if (id != 1) rt::raise(rt::err::NoSuchMember);
    return rt::Variant(items_);
  }

 private:
  rt::Ref<FolderItems> items_;
};

class CancellingFolderDialogs : public FolderDialogService {
 public:
  rt::Ref<rt::Object> browseForFolderObject(const FolderRequest&) override { return nullptr; }
  std::optional<std::string> browseForFolderPath(const FolderRequest&) override { return std::nullopt; }
};

ServiceSlot<FolderDialogService>& slot() {
  static CancellingFolderDialogs fallback;
  static ServiceSlot<FolderDialogService> s(fallback);
  return s;
}

}  // namespace

FolderDialogService& folderDialogs() { return slot().current(); }
FolderDialogService* setFolderDialogs(FolderDialogService* service) { return slot().install(service); }

rt::Ref<rt::Object> makeFolderObject(std::string path, bool isFileSystem) {
  return rt::Ref<rt::Object>(rt::make<Folder>(std::move(path), isFileSystem));
}

}  // namespace forms
