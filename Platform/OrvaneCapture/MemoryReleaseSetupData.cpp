// The in-memory release setup data.
#include <tuple>

#include "Platform/OrvaneCapture/MemoryCollections.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/Runtime/Dispatch.h"

namespace orvane {
namespace {

using V = std::vector<rt::Variant>;
using rt::arg;
using rt::Variant;

using rt::longArg;
using rt::textArg;

// What the administrator edits and Commit stores.
struct StandardProperties {
  // Snapshots copy this struct whole, so a new field is committed and restored without further
  // code, but late-bound callers reach it only through its own entry in members().
  std::string name, userName, password, connectString, tableName, imageFilePath, textFilePath;
  int32_t storageType = 0, imageType = 0, skipFirstPage = 0;
};

// Holds plain values rather than references to the live collections, so edits made after a Commit
// cannot reach the stored state.
struct Snapshot {
  StandardProperties standard;
  std::vector<std::pair<std::string, std::string>> customProperties;
  // Source, source type, destination: the order in which snapshot() fills the tuple and restore()
  // unpacks it. Both texts have the same type, so swapping them in one place would still compile
  // and exchange source and destination.
  std::vector<std::tuple<std::string, int32_t, std::string>> links;
};

// What the capture database says about the document class and batch class.
struct Facts {
  std::string docClassName, batchDefName, batchDefDescription;
  // Stays -1 until Commit sets 0, unless put_IsNew changes it.
  int32_t isNew = -1;
  std::vector<std::string> indexFields, batchFields, captureValueNames;
  std::vector<std::pair<std::string, int32_t>> imageTypes;
};

// Keeps the editable setup in standard_, customProperties_ and links_, and the last committed
// state apart in committed_. Commit copies the first into the second; CommittedCopy builds a new
// object from the second. The facts lie outside this scheme: they have one current state, which
// Commit leaves alone except for isNew.
class MemorySetupData : public ReleaseSetupData, public MemoryReleaseSetup {
 public:
  MemorySetupData() = default;
  MemorySetupData(Facts facts, const Snapshot& state) : facts_(std::move(facts)) {
    // The collections already exist here, because their member initializers run before the
    // constructor body.
    restore(state);
    // Makes the given state the committed one as well, so a CommittedCopy of this object, taken
    // before its own first Commit, again yields that state and not an empty setup.
    committed_ = state;
  }

  std::string typeName() const override { return "ReleaseSetupData"; }

  // Ignores its arguments and changes nothing; the nonzero status tells the caller that no
  // database was opened, while the object stays usable.
  int32_t Open(const Variant&, const Variant&, const Variant&, const Variant&) override { return ORV_OPEN_NO_DATABASE; }

  void Commit() override {
    // Replaces the previous committed state as a whole, so a property or link removed since the
    // last Commit disappears from it too.
    committed_ = snapshot();
    facts_.isNew = 0;
  }

  std::string get_DocClassName() override { return facts_.docClassName; }
  std::string get_BatchDefName() override { return facts_.batchDefName; }
  std::string get_BatchDefDescription() override { return facts_.batchDefDescription; }
  int32_t get_IsNew() override { return facts_.isNew; }
  rt::Ref<ReleaseIndexFields> IndexFields() override { return memory::newIndexFields(facts_.indexFields); }
  rt::Ref<ReleaseBatchFields> BatchFields() override { return memory::newBatchFields(facts_.batchFields); }
  // Builds a new collection on each call, so a caller who adds to or removes from the result does
  // not change facts_.
  rt::Ref<rt::Collection> CaptureValueNames() override {
    auto names = rt::make<rt::Collection>();
    for (const std::string& n : facts_.captureValueNames) names->Add(Variant(n));
    return names;
  }
  // Batch variables and capture values share one list here, so a name given to AddCaptureValueName
  // shows up in both.
  rt::Ref<rt::Collection> BatchVariableNames() override { return CaptureValueNames(); }
  rt::Ref<ReleaseImageTypes> ImageTypes() override { return memory::newImageTypes(facts_.imageTypes); }

  std::string get_Name() override { return standard_.name; }
  void put_Name(const std::string& v) override { standard_.name = v; }
  std::string get_UserName() override { return standard_.userName; }
  void put_UserName(const std::string& v) override { standard_.userName = v; }
  std::string get_Password() override { return standard_.password; }
  void put_Password(const std::string& v) override { standard_.password = v; }
  std::string get_ConnectString() override { return standard_.connectString; }
  void put_ConnectString(const std::string& v) override { standard_.connectString = v; }
  std::string get_TableName() override { return standard_.tableName; }
  void put_TableName(const std::string& v) override { standard_.tableName = v; }
  std::string get_ImageFilePath() override { return standard_.imageFilePath; }
  void put_ImageFilePath(const std::string& v) override { standard_.imageFilePath = v; }
  std::string get_TextFilePath() override { return standard_.textFilePath; }
  void put_TextFilePath(const std::string& v) override { standard_.textFilePath = v; }
  int32_t get_StorageType() override { return standard_.storageType; }
  void put_StorageType(int32_t v) override { standard_.storageType = v; }
  int32_t get_ImageType() override { return standard_.imageType; }
  void put_ImageType(int32_t v) override { standard_.imageType = v; }
  int32_t get_SkipFirstPage() override { return standard_.skipFirstPage; }
  void put_SkipFirstPage(int32_t v) override { standard_.skipFirstPage = v; }

  // Hands out the live collection, not a copy: what a caller adds or removes takes effect at once
  // in this object, but reaches the committed state only with the next Commit.
  rt::Ref<ReleaseCustomProperties> CustomProperties() override { return customProperties_; }
  rt::Ref<ReleaseLinks> Links() override { return links_; }

  void LogError(int32_t errorNumber, int32_t severity, int32_t category, const std::string& message,
                const std::string& source, int32_t line) override {
    // The braces fill LoggedError by position, so this order must match its field order; the three
    // leading numbers could be exchanged without a compile error.
    errors_.push_back({errorNumber, severity, category, message, source, line});
  }
  std::vector<LoggedError> LoggedErrors() override { return errors_; }

  // Filled in by tests and samples in place of the capture database.
  void AddIndexField(const std::string& name) override { facts_.indexFields.push_back(name); }
  void AddBatchField(const std::string& name) override { facts_.batchFields.push_back(name); }
  void AddCaptureValueName(const std::string& name) override { facts_.captureValueNames.push_back(name); }
  void AddImageType(const std::string& description, int32_t type) override {
    facts_.imageTypes.emplace_back(description, type);
  }
  void put_DocClassName(const std::string& v) override { facts_.docClassName = v; }
  void put_BatchDefName(const std::string& v) override { facts_.batchDefName = v; }
  void put_BatchDefDescription(const std::string& v) override { facts_.batchDefDescription = v; }
  void put_IsNew(int32_t v) override { facts_.isNew = v; }

  // Combines the current facts with the last committed state. If Name is "A" at Commit and is then
  // set to "B", the copy says "A"; a fact added after that Commit is in the copy all the same.
  // Before any Commit, an object made without a state gives a copy with empty properties. The copy
  // starts with an empty error log.
  rt::Ref<ReleaseSetupData> CommittedCopy() override { return rt::make<MemorySetupData>(facts_, committed_); }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // Reads names and values out of the item objects one by one, since copying the two references
  // would leave the snapshot sharing its collections with the live setup.
  Snapshot snapshot() {
    Snapshot s{standard_, {}, {}};
    for (const Variant& v : customProperties_->enumerate()) {
      auto p = rt::queryInterface<ReleaseCustomProperty>(v.asObject());
      s.customProperties.emplace_back(p->get_Name(), p->get_Value());
    }
    for (const Variant& v : links_->enumerate()) {
      auto l = rt::queryInterface<ReleaseLink>(v.asObject());
      s.links.emplace_back(l->get_Source(), l->get_SourceType(), l->get_Destination());
    }
    return s;
  }

  // Empties both collections before filling them, so nothing of the earlier state survives. Adding
  // in snapshot order keeps the 1-based positions by which Item can be asked.
  void restore(const Snapshot& s) {
    standard_ = s.standard;
    customProperties_->RemoveAll();
    for (const auto& [name, value] : s.customProperties) customProperties_->Add(name, value);
    links_->RemoveAll();
    for (const auto& [source, type, destination] : s.links) links_->Add(source, type, destination);
  }

  using Self = MemorySetupData;
  using Map = rt::DispatchMap<Self>;

  // Registers a text property by pointer to member, so one pair of lambdas serves each text field.
  // They work on the field directly and not through get_ and put_ methods: logic added to
  // put_Name, for example, would not run for late-bound callers. If CStr raises an error, the
  // field keeps its old value.
  static void text(Map& m, const char* name, int32_t id, std::string StandardProperties::*field) {
    m.property(
        name, id, [field](Self& o, V&) { return Variant(o.standard_.*field); },
        [field](Self& o, V&, const Variant& v) { o.standard_.*field = rt::CStr(v); });
  }
  static void number(Map& m, const char* name, int32_t id, int32_t StandardProperties::*field) {
    m.property(
        name, id, [field](Self& o, V&) { return Variant(o.standard_.*field); },
        [field](Self& o, V&, const Variant& v) { o.standard_.*field = rt::CLng(v); });
  }
  // Like text(), but for facts_, which makes the document class and batch class names writable for
  // late-bound callers as well.
  static void fact(Map& m, const char* name, int32_t id, std::string Facts::*field) {
    m.property(
        name, id, [field](Self& o, V&) { return Variant(o.facts_.*field); },
        [field](Self& o, V&, const Variant& v) { o.facts_.*field = rt::CStr(v); });
  }
  static void addFact(Map& m, const char* name, int32_t id, std::vector<std::string> Facts::*field) {
    m.method(name, id, [field](Self& o, V& a) {
      (o.facts_.*field).push_back(rt::CStr(arg(a, 0)));
      return Variant();
    });
  }

  static const Map& members() {
    // Built once, on first use, and shared by all instances, which is why each lambda receives its
    // object as `o` and captures none.
    static const Map map = [] {
      Map m;
      m.method("Open", 1, [](Self& o, V& a) { return Variant(o.Open(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3))); });
      m.method("Commit", 2, [](Self& o, V&) {
        o.Commit();
        return Variant();
      });
      fact(m, "DocClassName", 3, &Facts::docClassName);
      fact(m, "BatchDefName", 4, &Facts::batchDefName);
      fact(m, "BatchDefDescription", 5, &Facts::batchDefDescription);
      m.property(
          "IsNew", 6, [](Self& o, V&) { return Variant(o.facts_.isNew); },
          [](Self& o, V&, const Variant& v) { o.facts_.isNew = rt::CLng(v); });
      // Registered with a getter alone, as are the other lists: they are changed through their own
      // members or the Add methods, not by assignment.
      m.property("IndexFields", 7, [](Self& o, V&) { return Variant(o.IndexFields()); });
      m.property("BatchFields", 8, [](Self& o, V&) { return Variant(o.BatchFields()); });
      m.property("CaptureValueNames", 9, [](Self& o, V&) { return Variant(o.CaptureValueNames()); });
      m.property("BatchVariableNames", 10, [](Self& o, V&) { return Variant(o.BatchVariableNames()); });
      m.property("ImageTypes", 11, [](Self& o, V&) { return Variant(o.ImageTypes()); });
      text(m, "Name", 12, &StandardProperties::name);
      text(m, "UserName", 13, &StandardProperties::userName);
      text(m, "Password", 14, &StandardProperties::password);
      text(m, "ConnectString", 15, &StandardProperties::connectString);
      text(m, "TableName", 16, &StandardProperties::tableName);
      text(m, "ImageFilePath", 17, &StandardProperties::imageFilePath);
      text(m, "TextFilePath", 18, &StandardProperties::textFilePath);
      number(m, "StorageType", 19, &StandardProperties::storageType);
      number(m, "ImageType", 20, &StandardProperties::imageType);
      number(m, "SkipFirstPage", 21, &StandardProperties::skipFirstPage);
      m.property("CustomProperties", 22, [](Self& o, V&) { return Variant(o.CustomProperties()); });
      m.property("Links", 23, [](Self& o, V&) { return Variant(o.Links()); });
      m.method("LogError", 24, [](Self& o, V& a) {
        o.LogError(longArg(a, 0), longArg(a, 1), longArg(a, 2), textArg(a, 3), textArg(a, 4), longArg(a, 5));
        return Variant();
      });
      // The members for tests and samples are numbered from 100, apart from the interface members
      // 1 to 24. LoggedErrors has no entry, so it is reached from C++ and not by name.
      addFact(m, "AddIndexField", 100, &Facts::indexFields);
      addFact(m, "AddBatchField", 101, &Facts::batchFields);
      addFact(m, "AddCaptureValueName", 102, &Facts::captureValueNames);
      m.method("AddImageType", 103, [](Self& o, V& a) {
        o.AddImageType(rt::CStr(arg(a, 0)), rt::CLng(arg(a, 1)));
        return Variant();
      });
      m.method("CommittedCopy", 104, [](Self& o, V&) { return Variant(o.CommittedCopy()); });
      return m;
    }();
    return map;
  }

  Facts facts_;
  StandardProperties standard_;
  // Created with the object and never replaced: restore() empties and refills the same collection,
  // so references handed out stay valid.
  rt::Ref<ReleaseCustomProperties> customProperties_ = memory::newCustomProperties();
  rt::Ref<ReleaseLinks> links_ = memory::newLinks();
  Snapshot committed_;
  std::vector<LoggedError> errors_;
};

}  // namespace

rt::Ref<ReleaseSetupData> newMemoryReleaseSetupData() { return rt::make<MemorySetupData>(); }

}  // namespace orvane
