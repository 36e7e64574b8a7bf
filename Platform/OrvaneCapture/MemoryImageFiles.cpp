// The in-memory files of a released document and their export.
#include "Platform/OrvaneCapture/MemoryImageFiles.h"

#include "Platform/OrvaneCapture/ImageExport.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace orvane::memory {
namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;

// What Item reports about one file, fixed when the object is made. A later export does not update
// it; the caller has to ask for the item again.
class MemoryImageFile : public ReleaseImageFile {
 public:
  MemoryImageFile(std::string extension, int32_t copyNumber)
      : extension_(std::move(extension)), copyNumber_(copyNumber) {}
  std::string typeName() const override { return "ImageFile"; }
  std::string get_Extension() override { return extension_; }
  int32_t get_CopyNumber() override { return copyNumber_; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<MemoryImageFile>& members() {
    static const rt::DispatchMap<MemoryImageFile> map = [] {
      rt::DispatchMap<MemoryImageFile> m;
      m.property("Extension", 1, [](MemoryImageFile& o, V&) { return Variant(o.extension_); });
      m.property("CopyNumber", 2, [](MemoryImageFile& o, V&) { return Variant(o.copyNumber_); });
      return m;
    }();
    return map;
  }
  std::string extension_;
  int32_t copyNumber_;
};

// Keeps the document's files in the order added, and what the last export said about them. Export
// turns the list into the exporter's form and stores the folder and numbers it returns; Item then
// joins each file with its number.
class MemoryImageFiles : public DocumentFiles {
 public:
  std::string typeName() const override { return "ImageFiles"; }
  // Items report copy number 0 again until the next export, while the copies folder keeps its last
  // value.
  void add(DocumentFile file) override {
    files_.push_back(std::move(file));
    copyNumbers_.clear();  // the last export no longer describes the files
  }
  // Takes effect at the next Export; the folder and numbers of an earlier one stay as they are.
  void setDocumentId(int32_t id) override { documentId_ = id; }

  int32_t Count() override { return static_cast<int32_t>(files_.size()); }
  rt::Ref<ReleaseImageFile> Item(int32_t index) override {
    // Positions start at 1, so 0 and Count() + 1 both raise.
    if (index < 1 || index > Count()) raiseItemNotFound("ImageFiles", std::to_string(index));
    const size_t at = static_cast<size_t>(index - 1);
    const DocumentFile& f = files_[at];
    // Copies are numbered from 1, so 0 can stand for a file not exported yet. After a three-page
    // image and a PDF, item 2 reports 4, not 2.
    return rt::make<MemoryImageFile>(f.isPageImage ? std::string() : extensionOf(f),
                                     at < copyNumbers_.size() ? copyNumbers_[at] : 0);
  }
  void Export(const std::string& destination, int32_t format) override {
    std::vector<ExportFile> files;
    for (const DocumentFile& f : files_) files.push_back({f.path, f.isPageImage ? std::string() : extensionOf(f)});
    // Cleared before the export, so that if it raises, the items report 0 and not the numbers of
    // an earlier run.
    copyNumbers_.clear();
    ExportedFiles exported = exportDocumentFiles(files, documentId_, destination, format);
    copiesFolder_ = std::move(exported.copiesFolder);
    copyNumbers_ = std::move(exported.firstNumbers);
  }
  std::string get_CopiesFolder() override { return copiesFolder_; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // The file layer gives the extension with its point, ".pdf", and callers want "pdf". The empty
  // case is tested first because taking one character off the front is meant for text that has
  // that point.
  static std::string extensionOf(const DocumentFile& f) {
    std::string ext = sys::extensionOf(f.path);
    return ext.empty() ? ext : ext.substr(1);
  }
  static const rt::DispatchMap<MemoryImageFiles>& members() {
    static const rt::DispatchMap<MemoryImageFiles> map = [] {
      rt::DispatchMap<MemoryImageFiles> m;
      m.property("Count", 1, [](MemoryImageFiles& o, V&) { return Variant(o.Count()); });
      // Identifier 0 marks the default member in COM automation, so late-bound code can index the
      // list directly.
      m.method("Item", 0, [](MemoryImageFiles& o, V& a) { return Variant(o.Item(rt::longArg(a, 0))); });
      m.method("Export", 2, [](MemoryImageFiles& o, V& a) {
        o.Export(rt::textArg(a, 0), rt::longArg(a, 1));
        return Variant();
      });
      m.property("CopiesFolder", 3, [](MemoryImageFiles& o, V&) { return Variant(o.copiesFolder_); });
      return m;
    }();
    return map;
  }

  std::vector<DocumentFile> files_;
  // Until an id is set, an export goes to the folder "00000000".
  int32_t documentId_ = 0;
  std::string copiesFolder_;
  // Either empty or exactly as long as files_, because the exporter returns one number per file
  // and add clears the list.
  std::vector<int32_t> copyNumbers_;  // of the last export, by item
};

}  // namespace

rt::Ref<DocumentFiles> newImageFiles() { return rt::make<MemoryImageFiles>(); }

}  // namespace orvane::memory
