// The contract of the release interface: what the pack's components rely on,
// written once and run against every implementation (in memory, and backed by
// the capture database). An implementation instantiates the suite with a factory:
//
//   struct Factory {
//     // A new setup of a document class with these facts, never saved.
//     static rt::Ref<orvane::ReleaseSetupData> newSetup(const SetupDefinition&);
//     // The setup as a new object opened on the same release setup would see it.
//     static rt::Ref<orvane::ReleaseSetupData> reopen(const rt::Ref<orvane::ReleaseSetupData>&);
//     // The release data of one document.
//     static rt::Ref<orvane::ReleaseData> newReleaseData(const DocumentDefinition&);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, ReleaseContract, ::testing::Types<Factory>);
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <ostream>
#include <utility>
#include <vector>

#include "Platform/OrvaneCapture/ReleaseData.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/OrvaneCapture/tests/Raised.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace orvane::contract {

// Holds the facts, the helpers and the typed test suite that check a release implementation. The
// definitions here serve twice: a factory builds its objects from them, and the tests compare the
// results with the same defaults. Each test starts from a new setup, reaches it both through typed
// methods and by member name, and asks the factory to reopen it when stored state matters.
// Collections are flattened into rows so that content and order are compared together. The
// registration at the end must name the suite's tests before an implementation can instantiate it.
struct SetupDefinition {
  std::string docClassName = "Invoices";
  std::string batchDefName = "Accounts";
  std::string batchDefDescription = "Accounts payable";
  std::vector<std::string> indexFields = {"Vendor", "Amount", "Date"};
  std::vector<std::string> batchFields = {"Region", "Clerk"};
  std::vector<std::string> captureValueNames = {"Batch ID", "Batch Name", "Document Count"};
  // The order matters: a test fetches entry 2 and expects JPEG with type 14.
  std::vector<std::pair<std::string, int32_t>> imageTypes = {{"TIFF Group 4", 6}, {"JPEG", 14}};
};

// The facts of one document. The values are kept as a list of pairs, not a map, because their
// order is part of what is checked. A changed "Title" entry must be changed in the value test too,
// which looks it up by a literal name.
struct DocumentDefinition {
  int32_t uniqueDocumentId = 0x1A2B;
  std::string imageFilePath = "/images/batch7";
  std::vector<std::pair<std::string, std::string>> customProperties = {{"PDF Enabled", "True"}};
  std::vector<std::pair<std::string, std::string>> values = {{"QORBATCHID", "42"}, {"Title", "Invoice 7"}};
};

// A plain copy of one link's three fields. The defaulted comparison lets whole vectors be
// compared, and the stream operator makes a failed comparison print readable rows.
struct LinkRow {
  std::string source;
  int32_t sourceType;
  std::string destination;
  bool operator==(const LinkRow&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const LinkRow& r) {
    return os << "(" << r.source << ", " << r.sourceType << ", " << r.destination << ")";
  }
};

// Copies the links in enumeration order, so a later change to the collection does not alter rows
// already taken. An empty collection gives an empty vector.
inline std::vector<LinkRow> linkRows(ReleaseLinks& links) {
  std::vector<LinkRow> rows;
  for (const rt::Variant& v : links.enumerate()) {
    auto l = rt::queryInterface<ReleaseLink>(v.asObject());
    rows.push_back({l->get_Source(), l->get_SourceType(), l->get_Destination()});
  }
  return rows;
}

// The same kind of snapshot for custom properties, as name and value pairs in enumeration order.
inline std::vector<std::pair<std::string, std::string>> propertyRows(ReleaseCustomProperties& props) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const rt::Variant& v : props.enumerate()) {
    auto p = rt::queryInterface<ReleaseCustomProperty>(v.asObject());
    rows.emplace_back(p->get_Name(), p->get_Value());
  }
  return rows;
}

// The fixture is a template over the factory, so inside the tests the setup is reached through
// "this->" and the factory through TypeParam.
template <class Factory>
class ReleaseContract : public ::testing::Test {
 protected:
  // Runs before each test, so links and properties added by one test do not reach the next through
  // this member.
  void SetUp() override {
    SetupDefinition def;
    setup_ = Factory::newSetup(def);
  }
  rt::Ref<ReleaseSetupData> setup_;
};

// Declares the suite as type-parameterized: the tests below are only patterns until a source file
// instantiates them with a factory.
TYPED_TEST_SUITE_P(ReleaseContract);

// The destination is the key and is compared by exact letter case. Five Adds leave four links: the
// second one to "B" overwrites Region with Batch ID at position two, while "b" becomes a fourth
// link.
TYPED_TEST_P(ReleaseContract, LinksAreKeyedByDestinationAndReplacedInPlace) {
  auto links = this->setup_->Links();
  links->Add("Vendor", VRK_REL_INDEXFIELD, "A");
  links->Add("Region", VRK_REL_BATCHFIELD, "B");
  links->Add("", VRK_REL_UNDEFINED_LINK, "C");
  links->Add("Batch ID", VRK_REL_VARIABLE, "B");  // same destination: new source, same place
  links->Add("x", VRK_REL_TEXTCONSTANT, "b");     // destinations differ by letter case: a new link
  // The source types are written as numbers on purpose, which also pins the constants: index field
  // 0, variable 2, undefined link -1, text constant 1.
  EXPECT_EQ(linkRows(*links), (std::vector<LinkRow>{{"Vendor", 0, "A"},
                                                    {"Batch ID", 2, "B"},
                                                    {"", -1, "C"},
                                                    {"x", 1, "b"}}));
  EXPECT_EQ(links->Count(), 4);
  EXPECT_EQ(links->Item(rt::Variant("B"))->get_Source(), "Batch ID");

  // Removing the middle link closes the gap and leaves the others in their order.
  links->Remove(rt::Variant("B"));
  EXPECT_EQ(linkRows(*links), (std::vector<LinkRow>{{"Vendor", 0, "A"}, {"", -1, "C"}, {"x", 1, "b"}}));
  links->RemoveAll();
  EXPECT_EQ(links->Count(), 0);
}

// A failed lookup or removal raises an error with a fixed number; it neither returns an empty
// result nor passes silently. "dest" against "Dest" and "key" against "Key" show that a difference
// in letter case counts as absent.
TYPED_TEST_P(ReleaseContract, AbsentLinkOrPropertyFailsWithItemNotFound) {
  auto links = this->setup_->Links();
  auto props = this->setup_->CustomProperties();
  links->Add("Vendor", VRK_REL_INDEXFIELD, "Dest");
  props->Add("Key", "v");
  EXPECT_EQ(raised([&] { links->Item(rt::Variant("dest")); }), ORV_E_ITEM_NOT_FOUND);
  EXPECT_EQ(raised([&] { links->Remove(rt::Variant("Missing")); }), ORV_E_ITEM_NOT_FOUND);
  EXPECT_EQ(raised([&] { props->Item(rt::Variant("key")); }), ORV_E_ITEM_NOT_FOUND);
  EXPECT_EQ(raised([&] { props->Remove(rt::Variant("Missing")); }), ORV_E_ITEM_NOT_FOUND);
  // Late-bound callers meet the same error.
  EXPECT_EQ(raised([&] { rt::callMethod(links.get(), "Item", {rt::Variant("Missing")}); }), ORV_E_ITEM_NOT_FOUND);
  // The failed calls must leave both collections as they were, with one entry each.
  EXPECT_EQ(links->Count(), 1);
  EXPECT_EQ(props->Count(), 1);
}

// Adding an existing name changes its value but not its place: "PDF Enabled" stays second when it
// goes from "False" to "True", and the count stays at three.
TYPED_TEST_P(ReleaseContract, CustomPropertiesKeepOrderAndReplaceInPlace) {
  auto props = this->setup_->CustomProperties();
  props->Add("Drumeth Version", "3");
  props->Add("PDF Enabled", "False");
  props->Add("PDF Workflow", "Default");
  props->Add("PDF Enabled", "True");
  EXPECT_EQ(propertyRows(*props), (std::vector<std::pair<std::string, std::string>>{
                                      {"Drumeth Version", "3"}, {"PDF Enabled", "True"}, {"PDF Workflow", "Default"}}));
  EXPECT_EQ(props->Item(rt::Variant("PDF Enabled"))->get_Value(), "True");
  props->Remove(rt::Variant("Drumeth Version"));
  EXPECT_EQ(props->Count(), 2);
  props->RemoveAll();
  EXPECT_TRUE(props->enumerate().empty());
}

// The setup must hand out the same collection object on each call. If it gave copies, an entry
// added through one reference would be lost to the next caller.
TYPED_TEST_P(ReleaseContract, CollectionsAreLiveAndReachableByName) {
  auto& setup = this->setup_;
  EXPECT_EQ(setup->Links().get(), setup->Links().get());
  EXPECT_EQ(setup->CustomProperties().get(), setup->CustomProperties().get());
  // A script that knows only member names takes this path: it gets the collection as a variant and
  // calls Add on the object inside.
  rt::Variant byName = rt::getProperty(setup.get(), "CustomProperties");
  rt::callMethod(byName.asObject().get(), "Add", {rt::Variant("Name"), rt::Variant("Value")});
  EXPECT_EQ(setup->CustomProperties()->Item(rt::Variant("Name"))->get_Value(), "Value");

  rt::Variant links = rt::getProperty(setup.get(), "Links");
  // The number 2 is the value of VRK_REL_VARIABLE, passed as a plain integer as a late-bound
  // caller would.
  rt::callMethod(links.asObject().get(), "Add", {rt::Variant("Batch ID"), rt::Variant(int32_t{2}), rt::Variant("QORBATCHID")});
  EXPECT_EQ(setup->Links()->Count(), 1);
  EXPECT_EQ(rt::CLng(rt::getProperty(links.asObject().get(), "Count")), 1);
  // The link comes back as an object whose own members can again be read by name.
  rt::Variant link = rt::callMethod(links.asObject().get(), "Item", {rt::Variant("QORBATCHID")});
  EXPECT_EQ(rt::CStr(rt::getProperty(link.asObject().get(), "Source")), "Batch ID");
  EXPECT_EQ(rt::CLng(rt::getProperty(link.asObject().get(), "SourceType")), 2);
}

// The setup was filled from a default SetupDefinition in SetUp, so a second default one here holds
// the expected names and order.
TYPED_TEST_P(ReleaseContract, FieldsAndCaptureValuesComeInTheSetupsOrder) {
  auto& setup = this->setup_;
  SetupDefinition def;
  // Works for both kinds of list: an entry that is an object gives its Name property, and an entry
  // that is a plain value is converted to text itself.
  auto names = [](rt::Enumerable& list) {
    std::vector<std::string> out;
    for (const rt::Variant& v : list.enumerate()) {
      out.push_back(v.isObject() ? rt::CStr(rt::getProperty(v.asObject().get(), "Name")) : rt::CStr(v));
    }
    return out;
  };
  EXPECT_EQ(names(*setup->IndexFields()), def.indexFields);
  EXPECT_EQ(setup->IndexFields()->Count(), 3);
  EXPECT_EQ(names(*setup->BatchFields()), def.batchFields);
  EXPECT_EQ(names(*setup->CaptureValueNames()), def.captureValueNames);
  // BatchVariableNames must give the same names as CaptureValueNames, in the same order.
  EXPECT_EQ(names(*setup->BatchVariableNames()), def.captureValueNames);
  EXPECT_EQ(setup->get_DocClassName(), def.docClassName);
  EXPECT_EQ(setup->get_BatchDefName(), def.batchDefName);
  EXPECT_EQ(setup->get_BatchDefDescription(), def.batchDefDescription);
  // The setup has not been committed yet, so it must still count as new. The test only asks for a
  // nonzero value, not for a particular one.
  EXPECT_NE(setup->get_IsNew(), 0);

  auto types = setup->ImageTypes();
  // Stops the test on a wrong count, because the lines after it fetch the second entry.
  ASSERT_EQ(types->Count(), 2);
  // Numeric positions start at 1: with TIFF Group 4 first and JPEG second, position 2 gives JPEG.
  auto second = types->Item(rt::Variant(int32_t{2}));
  EXPECT_EQ(second->get_Description(), "JPEG");
  EXPECT_EQ(rt::CLng(rt::getProperty(second.get(), "Type")), 14);
  EXPECT_EQ(rt::CStr(rt::getProperty(setup->IndexFields()->Item(rt::Variant(int32_t{1})).get(), "Name")), "Vendor");
}

// Edits stay private to the open setup until Commit. The test reopens the setup once before the
// commit and once after it, and compares what each new object sees.
TYPED_TEST_P(ReleaseContract, CommitStoresWhatWasWrittenAndNothingBefore) {
  auto& setup = this->setup_;
  setup->put_UserName("clerk");
  setup->put_ImageFilePath("/export/images");
  setup->put_StorageType(2);
  // The flag is stored as a number, and -1 must come back as -1, not as 1.
  setup->put_SkipFirstPage(-1);
  setup->CustomProperties()->Add("PDF Enabled", "True");
  setup->Links()->Add("Vendor", VRK_REL_INDEXFIELD, "Author");
  setup->Links()->Add("Batch ID", VRK_REL_VARIABLE, "QORBATCHID");

  // Nothing has been committed, so the reopened setup must show neither the user name nor the two
  // links added above.
  auto before = TypeParam::reopen(setup);
  EXPECT_EQ(before->get_UserName(), "");
  EXPECT_EQ(before->Links()->Count(), 0);

  setup->Commit();
  auto after = TypeParam::reopen(setup);
  EXPECT_EQ(after->get_UserName(), "clerk");
  EXPECT_EQ(after->get_ImageFilePath(), "/export/images");
  EXPECT_EQ(after->get_StorageType(), 2);
  EXPECT_EQ(after->get_SkipFirstPage(), -1);
  // A committed setup is no longer new when it is opened again.
  EXPECT_EQ(after->get_IsNew(), 0);
  EXPECT_EQ(propertyRows(*after->CustomProperties()),
            (std::vector<std::pair<std::string, std::string>>{{"PDF Enabled", "True"}}));
  EXPECT_EQ(linkRows(*after->Links()),
            (std::vector<LinkRow>{{"Vendor", 0, "Author"}, {"Batch ID", 2, "QORBATCHID"}}));
}

// What was removed before a commit is gone from the stored setup, and what stays
// comes back in the order it had when committed, new entries last.
TYPED_TEST_P(ReleaseContract, CommitDropsRemovedLinksAndPropertiesAndKeepsTheOrder) {
  // The first commit stores three properties and three links. The second must replace that state
  // as a whole: an implementation that only added or updated entries would bring the removed ones
  // back on reopening.
  auto& setup = this->setup_;
  for (const char* name : {"First", "Second", "Third"}) setup->CustomProperties()->Add(name, std::string(name) + " value");
  setup->Links()->Add("Vendor", VRK_REL_INDEXFIELD, "Author");
  setup->Links()->Add("Region", VRK_REL_BATCHFIELD, "Subject");
  setup->Links()->Add("Batch ID", VRK_REL_VARIABLE, "Keywords");
  setup->Commit();

  // Taking out the middle property and adding another leaves First, Third, Fourth, which tests
  // both closing the gap and appending at the end.
  setup->CustomProperties()->Remove(rt::Variant("Second"));
  setup->CustomProperties()->Add("Fourth", "4");
  // Links are removed by destination, so "Author" takes away the Vendor link.
  setup->Links()->Remove(rt::Variant("Author"));
  setup->Links()->Add("Amount", VRK_REL_INDEXFIELD, "Title");
  setup->Commit();
  auto after = TypeParam::reopen(setup);
  EXPECT_EQ(propertyRows(*after->CustomProperties()),
            (std::vector<std::pair<std::string, std::string>>{
                {"First", "First value"}, {"Third", "Third value"}, {"Fourth", "4"}}));
  EXPECT_EQ(linkRows(*after->Links()),
            (std::vector<LinkRow>{{"Region", 3, "Subject"}, {"Batch ID", 2, "Keywords"}, {"Amount", 0, "Title"}}));

  // Everything removed and written again in another order: the new order is kept.
  setup->CustomProperties()->RemoveAll();
  setup->CustomProperties()->Add("Fourth", "4");
  setup->CustomProperties()->Add("First", "1");
  // The links are emptied and not refilled, so the commit must also be able to store an empty
  // collection over three earlier links.
  setup->Links()->RemoveAll();
  setup->Commit();
  auto last = TypeParam::reopen(setup);
  // "Fourth" was last in the previous commit and is now first, so an order remembered from the
  // earlier commit would fail here. "First" also carries its new value "1".
  EXPECT_EQ(propertyRows(*last->CustomProperties()),
            (std::vector<std::pair<std::string, std::string>>{{"Fourth", "4"}, {"First", "1"}}));
  EXPECT_EQ(last->Links()->Count(), 0);
}

// Late-bound callers must be able to read and write the standard properties by name, with the same
// effect as the typed accessors.
TYPED_TEST_P(ReleaseContract, StandardPropertiesAreReadAndWrittenByName) {
  auto* setup = this->setup_.get();
  for (const char* name : {"Name", "UserName", "Password", "ConnectString", "TableName", "ImageFilePath", "TextFilePath"}) {
    // Each text property gets its own name plus "!", for example "TableName!", so a value that
    // ends up in another property can be recognised.
    rt::setProperty(setup, name, rt::Variant(std::string(name) + "!"));
    EXPECT_EQ(rt::CStr(rt::getProperty(setup, name)), std::string(name) + "!") << name;
  }
  for (const char* name : {"StorageType", "ImageType", "SkipFirstPage"}) {
    rt::setProperty(setup, name, rt::Variant(int32_t{7}));
    EXPECT_EQ(rt::CLng(rt::getProperty(setup, name)), 7) << name;
  }
  // The typed getters must see what was just written by name.
  EXPECT_EQ(this->setup_->get_TextFilePath(), "TextFilePath!");
  EXPECT_EQ(this->setup_->get_ImageType(), 7);
  for (const char* name : {"DocClassName", "BatchDefName", "BatchDefDescription", "IsNew", "IndexFields",
                           "BatchFields", "CaptureValueNames", "BatchVariableNames", "ImageTypes"}) {
    // Only readability by name is checked here; the values themselves are compared in the test of
    // fields and capture values.
    EXPECT_NO_THROW(rt::getProperty(setup, name)) << name;
  }
}

// Errors logged through the typed call and by name must land in the same list, in call order. The
// message is the fourth argument and the source the fifth.
TYPED_TEST_P(ReleaseContract, LogErrorIsRecordedOnSetupAndReleaseData) {
  this->setup_->LogError(0, 0, 0, "first", "Test.Source", 0);
  rt::callMethod(this->setup_.get(), "LogError",
                 {rt::Variant(int32_t{0}), rt::Variant(int32_t{0}), rt::Variant(int32_t{0}), rt::Variant("second"),
                  rt::Variant("Test.ByName"), rt::Variant(int32_t{0})});
  EXPECT_EQ(this->setup_->LoggedErrors(),
            (std::vector<LoggedError>{{0, 0, 0, "first", "Test.Source", 0}, {0, 0, 0, "second", "Test.ByName", 0}}));

  DocumentDefinition def;
  auto data = TypeParam::newReleaseData(def);
  rt::callMethod(data.get(), "LogError",
                 {rt::Variant(int32_t{0}), rt::Variant(int32_t{0}), rt::Variant(int32_t{0}), rt::Variant("line"),
                  rt::Variant("Src"), rt::Variant(int32_t{0})});
  // Must stop the test when the list is empty, since the next line reads its first element.
  ASSERT_EQ(data->LoggedErrors().size(), 1u);
  EXPECT_EQ(data->LoggedErrors()[0].message, "line");
}

// Values are matched by exact letter case, so "Title" is found and "title" raises the not-found
// error. The same values are then walked by name and must come in the order of the definition.
TYPED_TEST_P(ReleaseContract, ReleaseDataValuesAreFoundByNameAndEnumeratedInOrder) {
  DocumentDefinition def;
  auto data = TypeParam::newReleaseData(def);
  EXPECT_EQ(data->get_UniqueDocumentId(), def.uniqueDocumentId);
  EXPECT_EQ(data->get_ImageFilePath(), def.imageFilePath);
  EXPECT_EQ(rt::CLng(rt::getProperty(data.get(), "UniqueDocumentId")), def.uniqueDocumentId);

  auto values = data->Values();
  EXPECT_EQ(values->Item(rt::Variant("Title"))->get_Value(), "Invoice 7");
  EXPECT_EQ(raised([&] { values->Item(rt::Variant("title")); }), ORV_E_ITEM_NOT_FOUND);
  std::vector<std::pair<std::string, std::string>> seen;
  // Walks the collection the way a script's For Each loop does, without using the typed interface.
  for (const rt::Variant& v : rt::forEachItems(rt::getProperty(data.get(), "Values").asObject().get())) {
    seen.emplace_back(rt::CStr(rt::getProperty(v.asObject().get(), "Name")),
                      rt::CStr(rt::getProperty(v.asObject().get(), "Value")));
  }
  EXPECT_EQ(seen, def.values);
  EXPECT_EQ(propertyRows(*data->CustomProperties()), def.customProperties);
}

// The list must name each test defined above. Google Test reports an error when a test is left out
// or a listed name does not exist, so a new test has to be added here as well.
REGISTER_TYPED_TEST_SUITE_P(ReleaseContract, LinksAreKeyedByDestinationAndReplacedInPlace,
                            AbsentLinkOrPropertyFailsWithItemNotFound, CustomPropertiesKeepOrderAndReplaceInPlace,
                            CollectionsAreLiveAndReachableByName, FieldsAndCaptureValuesComeInTheSetupsOrder,
                            CommitStoresWhatWasWrittenAndNothingBefore,
                            CommitDropsRemovedLinksAndPropertiesAndKeepsTheOrder,
                            StandardPropertiesAreReadAndWrittenByName,
                            LogErrorIsRecordedOnSetupAndReleaseData,
                            ReleaseDataValuesAreFoundByNameAndEnumeratedInOrder);

}  // namespace orvane::contract
