// The in-memory release data of one document.
#include "Platform/OrvaneCapture/MemoryCollections.h"
#include "Platform/OrvaneCapture/MemoryImageFiles.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/Dispatch.h"

namespace orvane {
namespace {

using V = std::vector<rt::Variant>;
using rt::arg;
using rt::Variant;

// One object with two faces: release code reads the document through ReleaseData, and whoever
// prepares it fills in the facts through MemoryReleaseData. Late-bound callers see the members of
// both under one set of names.
class MemoryData : public ReleaseData, public MemoryReleaseData {
 public:
  std::string typeName() const override { return "ReleaseData"; }

  rt::Ref<ReleaseCustomProperties> CustomProperties() override { return customProperties_; }
  // Builds a new list at each call, so a list fetched earlier does not show values added since.
  // The custom properties and image files, by contrast, are handed out as the one object kept
  // here.
  rt::Ref<ReleaseValues> Values() override { return memory::newValues(values_); }
  int32_t get_UniqueDocumentId() override { return uniqueDocumentId_; }
  std::string get_ImageFilePath() override { return imageFilePath_; }
  rt::Ref<ReleaseImageFiles> ImageFiles() override { return imageFiles_; }

  // Adds the entry to a list in memory and raises nothing itself; LoggedErrors returns a copy in
  // the order logged.
  void LogError(int32_t errorNumber, int32_t severity, int32_t category, const std::string& message,
                const std::string& source, int32_t line) override {
    errors_.push_back({errorNumber, severity, category, message, source, line});
  }
  std::vector<LoggedError> LoggedErrors() override { return errors_; }

  // Names match in exact letter case. Adding Total, Date and Total again keeps two values, with
  // Total still first, so positions used by callers do not shift.
  void AddValue(const std::string& name, const std::string& value) override {
    for (auto& [n, v] : values_) {
      if (n == name) {
        v = value;
        return;
      }
    }
    values_.emplace_back(name, value);
  }
  void put_UniqueDocumentId(int32_t value) override {
    uniqueDocumentId_ = value;
    // The files keep their own copy of the id to name the export folder; without this line they
    // would export under the old one.
    imageFiles_->setDocumentId(value);
  }
  void put_ImageFilePath(const std::string& value) override { imageFilePath_ = value; }
  void AddImageFile(const std::string& path, bool isPageImage) override {
    imageFiles_->add(memory::DocumentFile{path, isPageImage});
  }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = MemoryData;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("CustomProperties", 1, [](Self& o, V&) { return Variant(o.CustomProperties()); });
      m.property("Values", 2, [](Self& o, V&) { return Variant(o.Values()); });
      // Setting goes through the method, not straight to the field, so that the image files learn
      // the new id as well. The path below has no second holder and is written directly.
      m.property(
          "UniqueDocumentId", 3, [](Self& o, V&) { return Variant(o.uniqueDocumentId_); },
          [](Self& o, V&, const Variant& v) { o.put_UniqueDocumentId(rt::CLng(v)); });
      m.property(
          "ImageFilePath", 4, [](Self& o, V&) { return Variant(o.imageFilePath_); },
          [](Self& o, V&, const Variant& v) { o.imageFilePath_ = rt::CStr(v); });
      m.method("LogError", 5, [](Self& o, V& a) {
        // Arguments left out become 0 or empty text, so a script may log with just a number and a
        // message.
        auto number = [&a](size_t i) { return arg(a, i).isMissing() ? 0 : rt::CLng(arg(a, i)); };
        auto text = [&a](size_t i) { return arg(a, i).isMissing() ? std::string() : rt::CStr(arg(a, i)); };
        o.LogError(number(0), number(1), number(2), text(3), text(4), number(5));
        return Variant();
      });
      m.property("ImageFiles", 6, [](Self& o, V&) { return Variant(o.ImageFiles()); });
      m.method("AddImageFile", 101, [](Self& o, V& a) {
        // A late-bound call does not get the C++ default argument, so a missing flag is read as
        // true here: the file is a page image.
        o.AddImageFile(rt::CStr(arg(a, 0)), arg(a, 1).isMissing() || rt::CBool(arg(a, 1)));
        return Variant();
      });
      // The members that fill in facts are numbered from 100, apart from the 1 to 6 of the release
      // interface.
      m.method("AddValue", 100, [](Self& o, V& a) {
        o.AddValue(rt::CStr(arg(a, 0)), rt::CStr(arg(a, 1)));
        return Variant();
      });
      return m;
    }();
    return map;
  }

  rt::Ref<ReleaseCustomProperties> customProperties_ = memory::newCustomProperties();
  // A list of pairs and not a map, because the order of adding gives each value its position.
  std::vector<std::pair<std::string, std::string>> values_;
  // Starts at 0 like the id inside imageFiles_, so the two agree before the first one is set.
  int32_t uniqueDocumentId_ = 0;
  std::string imageFilePath_;
  rt::Ref<memory::DocumentFiles> imageFiles_ = memory::newImageFiles();
  std::vector<LoggedError> errors_;
};

}  // namespace

rt::Ref<ReleaseData> newMemoryReleaseData() { return rt::make<MemoryData>(); }

}  // namespace orvane
