// The link, field, log and batch-id members of the library's global object, on
// release objects of the capture product's interface, all created by program
// identifier; the message box is answered by a scripted user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Common/QORLIB/QorLib4Errors.h"
#include "Common/QORLIB/clsQORLibrary.h"
#include "Common/QORLIB/tests/ReleaseObjects.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/System/DialogService.h"

namespace qorlib {
namespace {

using namespace qorlib::testing;
using orvane::VRK_REL_BATCHFIELD;
using orvane::VRK_REL_INDEXFIELD;
using orvane::VRK_REL_TEXTCONSTANT;
using orvane::VRK_REL_UNDEFINED_LINK;
using orvane::VRK_REL_VARIABLE;

std::vector<std::string> texts(rt::Collection& c) {
  std::vector<std::string> out;
  for (const rt::Variant& v : c.enumerate()) out.push_back(rt::CStr(v));
  return out;
}

class LibraryLinksTest : public ::testing::Test {
 protected:
  // The dialog service is shared by the whole process and holds a plain pointer to user_, so
  // TearDown has to take it out again before the fixture goes away.
  void SetUp() override { sys::setDialogs(&user_); }
  void TearDown() override { sys::setDialogs(nullptr); }

  rt::Ref<_clsQORLibrary> lib_ = rt::queryInterface<_clsQORLibrary>(rt::GlobalObject(kProgIdQORLibrary));
  sys::ScriptedDialogs user_;
};

TEST_F(LibraryLinksTest, UndefinedDestinationsMatchThePrefixInExactCase) {
  auto setup = newSetup();
  // A row is source, link type and destination. P::Linked has a fitting name but a defined link
  // type, so it must not turn up in a result.
  addLinks(*setup, {{"", VRK_REL_UNDEFINED_LINK, "P::Name"},
                    {"", VRK_REL_UNDEFINED_LINK, "p::Name"},
                    {"Vendor", VRK_REL_INDEXFIELD, "P::Linked"},
                    {"", VRK_REL_UNDEFINED_LINK, "P::"},
                    {"", VRK_REL_UNDEFINED_LINK, "Plain"}});
  auto* links = setup->Links().get();
  // The prefix has to be followed by "::", which is why "P" finds P::Name and the bare P:: but not
  // Plain. Without a prefix all four undefined destinations come back, in the order of the links.
  struct Case {
    std::string prefix;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {"P::Name", "p::Name", "P::", "Plain"}},
      {"P", {"P::Name", "P::"}},
      {"p", {"p::Name"}},
      {"[Pp]", {"P::Name", "p::Name", "P::"}},  // the prefix is a pattern too
      {"Q", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(*lib_->QORDestinationsUndefinedGet(links, c.prefix)), c.expected) << c.prefix;
  }

  auto linked = newSetup();
  addLinks(*linked, {{"Vendor", VRK_REL_INDEXFIELD, "A"}});
  // When nothing is undefined the caller gets an empty collection, not a null reference, and may
  // count it at once.
  rt::Ref<rt::Collection> none = lib_->QORDestinationsUndefinedGet(linked->Links().get());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Count(), 0);
}

TEST_F(LibraryLinksTest, FieldIsUsedOnlyByALinkOfThatTypeAndExactSource) {
  auto setup = newSetup();
  addLinks(*setup, {{"Vendor", VRK_REL_INDEXFIELD, "A"}, {"Region", VRK_REL_BATCHFIELD, "B"}});
  auto* links = setup->Links().get();
  EXPECT_TRUE(lib_->QORFieldIsUsed("Vendor", VRK_REL_INDEXFIELD, links));
  EXPECT_FALSE(lib_->QORFieldIsUsed("vendor", VRK_REL_INDEXFIELD, links));
  // Region is linked, but as a batch field, so asking for an index field of that name gives false.
  EXPECT_FALSE(lib_->QORFieldIsUsed("Region", VRK_REL_INDEXFIELD, links));
  // The temporary setup lives until the end of the full expression, so the plain pointer to its
  // links stays good during the call.
  EXPECT_FALSE(lib_->QORFieldIsUsed("Vendor", VRK_REL_INDEXFIELD, newSetup()->Links().get()));
}

TEST_F(LibraryLinksTest, UnusedFieldsComeInTheSetupsOrderAndOtherTypesAreRefused) {
  auto setup = newSetup({"Vendor", "Amount", "Date"}, {"Region", "Clerk"});
  addLinks(*setup, {{"Amount", VRK_REL_INDEXFIELD, "A"},
                    {"Date", VRK_REL_BATCHFIELD, "B"},  // a batch-field link does not use the index field
                    {"Clerk", VRK_REL_BATCHFIELD, "C"}});
  EXPECT_EQ(texts(*lib_->QORFieldsUnusedGet(setup.get(), VRK_REL_INDEXFIELD)), (std::vector<std::string>{"Vendor", "Date"}));
  // Date is linked as a batch field but is not one of the setup's batch fields, so it does not
  // appear here; Clerk is linked, which leaves Region.
  EXPECT_EQ(texts(*lib_->QORFieldsUnusedGet(setup.get(), VRK_REL_BATCHFIELD)), (std::vector<std::string>{"Region"}));

  // Any other type fails before the setup is looked at, also without a setup.
  for (rt::Object* o : {static_cast<rt::Object*>(setup.get()), static_cast<rt::Object*>(nullptr)}) {
    rt::Error e = raisedBy([&] { lib_->QORFieldsUnusedGet(o, VRK_REL_TEXTCONSTANT); });
    // Error numbers are signed 32-bit values, and this one is negative, so it is cast before it is
    // compared with the hexadecimal form.
    EXPECT_EQ(static_cast<uint32_t>(e.number()), 0x80040004u);
    EXPECT_EQ(e.source(), "clsQORLibrary.QORFieldsUnusedGet()");
    // A result of 0 from rfind with start position 0 means that the description begins with this
    // text.
    EXPECT_EQ(e.description().rfind("QOR INTERNAL ERROR: You have reached an invalid case", 0), 0u);
  }
  // With an accepted type the null setup is reached and raises error 91.
  EXPECT_EQ(raisedBy([&] { lib_->QORFieldsUnusedGet(nullptr, VRK_REL_INDEXFIELD); }).number(), 91);
}

TEST_F(LibraryLinksTest, UnusedDisplayListsTenNamesThenAndMore) {
  const std::string tail = "Would you like to save the current settings?";
  // Builds a collection of the names F1 to Fn; listed() below builds the matching lines of the
  // prompt, each with a leading tab and a line end.
  auto names = [](int n) {
    auto c = rt::make<rt::Collection>();
    for (int i = 1; i <= n; ++i) c->Add(rt::Variant("F" + std::to_string(i)));
    return c;
  };
  auto listed = [](int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "\tF" + std::to_string(i) + "\r\n";
    return s;
  };
  // Ten names are listed in full. With eleven, the eleventh is replaced by the "and more" line.
  // The text-constant type is not refused here, as it is by QORFieldsUnusedGet, but gets the
  // batch-field wording.
  struct Case {
    int count;
    int32_t type;
    std::string expected;
  } cases[] = {
      {10, VRK_REL_INDEXFIELD, "The following Orvane Index Fields are not currently being used:\r\n" + listed(10) + tail},
      {11, VRK_REL_INDEXFIELD,
       "The following Orvane Index Fields are not currently being used:\r\n" + listed(10) + "\tand more...\r\n" + tail},
      {1, VRK_REL_TEXTCONSTANT, "The following Orvane Batch Fields are not currently being used:\r\n" + listed(1) + tail},
  };
  for (const auto& c : cases) {
    // The answer must be queued before the call, which asks for it while it runs.
    user_.answerMessageBox(sys::mb::OK);
    EXPECT_TRUE(lib_->QORFieldsUnusedDisplay(names(c.count).get(), c.type, "Setup"));
    // The requests pile up over the loop, so the last one belongs to the current case.
    const auto request = user_.requests().back();
    EXPECT_EQ(request.prompt, c.expected) << c.count;
    EXPECT_EQ(request.style, 65569);
    EXPECT_EQ(request.title, "Setup");
  }
  user_.answerMessageBox(sys::mb::Cancel);
  // Cancel comes back as false, OK as true.
  EXPECT_FALSE(lib_->QORFieldsUnusedDisplay(names(12).get(), VRK_REL_BATCHFIELD, "Setup"));
}

TEST_F(LibraryLinksTest, OkToSaveAsksPerFieldKindAndStopsAtTheFirstCancel) {
  auto linked = newSetup({"Vendor"}, {"Region"});
  addLinks(*linked, {{"Vendor", VRK_REL_INDEXFIELD, "A"}, {"Region", VRK_REL_BATCHFIELD, "B"}});
  EXPECT_TRUE(lib_->QORFieldsOKToSave(linked.get(), "T"));
  // With both fields linked there is nothing to ask, so the answer is true without a box.
  EXPECT_TRUE(user_.requests().empty());

  auto unlinked = newSetup({"Vendor"}, {"Region"});
  user_.answerMessageBox(sys::mb::Cancel);
  EXPECT_FALSE(lib_->QORFieldsOKToSave(unlinked.get(), "T"));
  ASSERT_EQ(user_.requests().size(), 1u);  // no batch-field box after a Cancel
  // The index fields are asked about first, so the one box shown before the Cancel is theirs.
  EXPECT_NE(user_.requests()[0].prompt.find("Index Fields"), std::string::npos);

  // Two answers are needed, as an OK to the index fields leads on to the batch fields. Together
  // with the cancelled box that makes three requests, the last at position 2.
  user_.answerMessageBox(sys::mb::OK);
  user_.answerMessageBox(sys::mb::OK);
  EXPECT_TRUE(lib_->QORFieldsOKToSave(unlinked.get(), "T"));
  ASSERT_EQ(user_.requests().size(), 3u);
  EXPECT_NE(user_.requests()[2].prompt.find("Batch Fields"), std::string::npos);
}

// Adds a log file to the links fixture. A file left over from an earlier run is deleted before the
// test, because some tests check that no file was created.
class LibraryLogTest : public LibraryLinksTest {
 protected:
  void SetUp() override {
    LibraryLinksTest::SetUp();
    // The process id in the name keeps test processes that run at the same time from sharing a log
    // file.
    file_ = std::filesystem::path(::testing::TempDir()) / ("qorlib-links-" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(file_);
  }
  void TearDown() override {
    std::filesystem::remove(file_);
    LibraryLinksTest::TearDown();
  }
  std::string fileText() {
    // Binary mode keeps the CR LF line ends as they were written, so they can be compared exactly.
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Takes the error-log interface, which both a release setup and release data offer, so one
  // helper serves both.
  static std::vector<std::string> messages(orvane::ReleaseErrorLog& o) {
    std::vector<std::string> out;
    for (const auto& e : o.LoggedErrors()) out.push_back(e.message);
    return out;
  }
  std::filesystem::path file_;
};

TEST_F(LibraryLogTest, CustomPropertiesAreLoggedWithPasswordsMasked) {
  auto setup = newSetup();
  setup->CustomProperties()->Add("2.0 QMVPassword", "s3cret");
  setup->CustomProperties()->Add("Hub password", "hunter2");
  setup->CustomProperties()->Add("PDF Workflow", "Default");

  lib_->QORCustomPropsLog(setup.get());
  // Passwords are recognised by the property name in either letter case, and the mask has the same
  // eight characters for values of different length. The order of the properties is kept.
  EXPECT_EQ(messages(*setup), (std::vector<std::string>{"2.0 QMVPassword = ********", "Hub password = ********",
                                                        "PDF Workflow = Default"}));

  // The same rule as every other log: other credential names and connection strings too.
  auto other = newSetup();
  other->CustomProperties()->Add("API Key", "k-123");
  // The name Target gives nothing away; here it is the password inside the connection string that
  // causes the whole value to be masked.
  other->CustomProperties()->Add("Target", "DSN=archive;PWD=hunter2");
  lib_->QORCustomPropsLog(other.get());
  EXPECT_EQ(messages(*other), (std::vector<std::string>{"API Key = ********", "Target = ********"}));
  auto logged = setup->LoggedErrors()[0];
  EXPECT_EQ(logged.source, "clsQORLibrary.CustomPropsLog()");
  // Error number, severity, category and line are all 0: the entries carry information, not an
  // error.
  EXPECT_EQ(std::tie(logged.errorNumber, logged.severity, logged.category, logged.line), std::make_tuple(0, 0, 0, 0));

  { std::ofstream(file_) << "old content that must go\r\n"; }
  // Given a file name, the log goes to that file and replaces its earlier content instead of
  // adding to it. The masking is the same as in the object's own log.
  lib_->QORCustomPropsLog(setup.get(), file_.string());
  EXPECT_EQ(fileText(), "2.0 QMVPassword = ********\r\nHub password = ********\r\nPDF Workflow = Default\r\n");
  EXPECT_EQ(fileText().find("s3cret"), std::string::npos);
}

TEST_F(LibraryLogTest, LinksAreLoggedWithTheirTypeNames) {
  auto setup = newSetup();
  // The third link has type 7, which the library has no name for; it is still logged, with a
  // substitute text.
  addLinks(*setup, {{"Vendor", VRK_REL_INDEXFIELD, "Author"}, {"", VRK_REL_UNDEFINED_LINK, "Title"}, {"x", 7, "Odd"}});
  lib_->QORLinksLog(setup.get(), file_.string());
  EXPECT_EQ(fileText(),
            "Vendor => Author, Type = VRK_REL_INDEXFIELD\r\n"
            " => Title, Type = VRK_REL_UNDEFINED_LINK\r\n"
            "x => Odd, Type = UNKNOWN SOURCETYPE\r\n");
  lib_->QORLinksLog(setup.get());
  // Three entries and not six: the earlier call with a file name wrote to the file alone.
  ASSERT_EQ(setup->LoggedErrors().size(), 3u);
  EXPECT_EQ(setup->LoggedErrors()[0].source, "clsQORLibrary.LinksLog()");
}

TEST_F(LibraryLogTest, LogsOfOtherObjectsOrUnwritableFilesDoNothing) {
  // A collection is neither a release setup nor release data. It is passed over without an error,
  // and the log file is not even created.
  auto notReleaseObject = rt::make<rt::Collection>();
  lib_->QORCustomPropsLog(notReleaseObject.get(), file_.string());
  lib_->QORLinksLog(notReleaseObject.get(), file_.string());
  EXPECT_FALSE(std::filesystem::exists(file_));

  auto data = newReleaseData();
  data->CustomProperties()->Add("A", "1");
  // The path leads through a folder that does not exist, so the file cannot be opened; the caller
  // is not told.
  EXPECT_NO_THROW(lib_->QORCustomPropsLog(data.get(), (file_ / "no-such-folder" / "x.log").string()));
  lib_->QORCustomPropsLog(data.get());
  // A single entry shows that the failed file log did not fall back to the object's own log: the
  // entry comes from the call without a file name.
  EXPECT_EQ(messages(*data), (std::vector<std::string>{"A = 1"}));
}

// A release setup whose links refuse every addition, as a setup of the capture
// product may (a locked release setup, a lost database); nothing else of it is
// reached by the batch-id link.
class SetupRefusingLinks : public orvane::ReleaseSetupData {
 public:
  // Presents an empty list of links, so a search for an existing batch-id link can run and find
  // none, and then fails when the new link is added.
  class RefusingLinks : public orvane::ReleaseLinks {
   public:
    int32_t Count() override { return 0; }
    rt::Ref<orvane::ReleaseLink> Item(const rt::Variant&) override { unused(); }
    rt::Ref<orvane::ReleaseLink> Add(const std::string&, int32_t, const std::string&) override {
      // Number, source and description are all distinct from the library's own, so the test can
      // tell which of them survive.
      rt::raise(0x80043010, "OrvaneRelease.ReleaseLinks.Add", "The release setup is locked");
    }
    void Remove(const rt::Variant&) override { unused(); }
    void RemoveAll() override { unused(); }
    std::vector<rt::Variant> enumerate() override { return {}; }
  };

  // A new object at each call is enough, because the links keep no state.
  rt::Ref<orvane::ReleaseLinks> Links() override { return rt::make<RefusingLinks>(); }

  // Being marked as not returning, it can stand as the whole body of overrides that have a result.
  // If the batch-id code came to use another member, the error raised here would no longer match
  // the source and description the test expects.
  [[noreturn]] static void unused() { rt::raise(rt::err::InvalidCall); }
  int32_t Open(const rt::Variant&, const rt::Variant&, const rt::Variant&, const rt::Variant&) override { unused(); }
  void Commit() override { unused(); }
  std::string get_DocClassName() override { unused(); }
  std::string get_BatchDefName() override { unused(); }
  std::string get_BatchDefDescription() override { unused(); }
  int32_t get_IsNew() override { unused(); }
  rt::Ref<orvane::ReleaseIndexFields> IndexFields() override { unused(); }
  rt::Ref<orvane::ReleaseBatchFields> BatchFields() override { unused(); }
  rt::Ref<rt::Collection> CaptureValueNames() override { unused(); }
  rt::Ref<rt::Collection> BatchVariableNames() override { unused(); }
  rt::Ref<orvane::ReleaseImageTypes> ImageTypes() override { unused(); }
  std::string get_Name() override { unused(); }
  void put_Name(const std::string&) override { unused(); }
  std::string get_UserName() override { unused(); }
  void put_UserName(const std::string&) override { unused(); }
  std::string get_Password() override { unused(); }
  void put_Password(const std::string&) override { unused(); }
  std::string get_ConnectString() override { unused(); }
  void put_ConnectString(const std::string&) override { unused(); }
  std::string get_TableName() override { unused(); }
  void put_TableName(const std::string&) override { unused(); }
  std::string get_ImageFilePath() override { unused(); }
  void put_ImageFilePath(const std::string&) override { unused(); }
  std::string get_TextFilePath() override { unused(); }
  void put_TextFilePath(const std::string&) override { unused(); }
  int32_t get_StorageType() override { unused(); }
  void put_StorageType(int32_t) override { unused(); }
  int32_t get_ImageType() override { unused(); }
  void put_ImageType(int32_t) override { unused(); }
  int32_t get_SkipFirstPage() override { unused(); }
  void put_SkipFirstPage(int32_t) override { unused(); }
  rt::Ref<orvane::ReleaseCustomProperties> CustomProperties() override { unused(); }
  void LogError(int32_t, int32_t, int32_t, const std::string&, const std::string&, int32_t) override { unused(); }
  std::vector<orvane::LoggedError> LoggedErrors() override { unused(); }
};

TEST_F(LibraryLinksTest, AFailedAdditionOfTheBatchIdLinkIsTheBatchIdError) {
  auto setup = rt::make<SetupRefusingLinks>();
  rt::Error e = raisedBy([&] { lib_->QORBatchIDSet(setup.get()); });
  // The number is exchanged for the library's batch-id error, while source and description stay
  // those of the failed addition, so the real cause is not lost.
  EXPECT_EQ(static_cast<uint32_t>(e.number()), 0x8004000Bu);
  EXPECT_EQ(e.source(), "OrvaneRelease.ReleaseLinks.Add");
  EXPECT_EQ(e.description(), "The release setup is locked");
}

TEST_F(LibraryLinksTest, BatchIdIsStoredAsALinkAndReadFromTheValues) {
  auto setup = newSetup();
  lib_->QORBatchIDSet(setup.get());
  lib_->QORBatchIDSet(setup.get());  // a second call replaces the link in place
  // The link's source is the variable "Batch ID" and its destination is QORBATCHID, the name under
  // which QORBatchIDGet later looks for the value.
  EXPECT_EQ(linkRows(*setup), (std::vector<LinkRow>{{"Batch ID", VRK_REL_VARIABLE, "QORBATCHID"}}));

  // Without a setup the description is the library's own text for this number.
  rt::Error unset = raisedBy([&] { lib_->QORBatchIDSet(nullptr); });
  EXPECT_EQ(unset.number(), QOR_ERR_BATCHID_UNSET);
  EXPECT_EQ(unset.description(), "QOR INTERNAL ERROR: You attempted to get or set the batch id and an error occurred.");

  EXPECT_EQ(lib_->QORBatchIDGet(newReleaseData({{"Title", "x"}, {"QORBATCHID", "12"}}).get()), 12);
  // The value name is matched in exact letter case. A value that is not found gives 0 and no
  // error, and so does null release data, whereas QORBatchIDSet raises an error on null.
  EXPECT_EQ(lib_->QORBatchIDGet(newReleaseData({{"qorbatchid", "12"}}).get()), 0);
  EXPECT_EQ(lib_->QORBatchIDGet(nullptr), 0);
  // A value that is found but is no number is an error: the number is the batch-id one, the
  // description that of the failed conversion.
  rt::Error bad = raisedBy([&] { lib_->QORBatchIDGet(newReleaseData({{"QORBATCHID", "abc"}}).get()); });
  EXPECT_EQ(bad.number(), QOR_ERR_BATCHID_UNSET);
  EXPECT_EQ(bad.description(), "Type mismatch");

  // Late-bound clients reach the same members.
  auto data = newReleaseData({{"QORBATCHID", "7"}});
  EXPECT_EQ(rt::CLng(rt::callMethod(lib_.get(), "QORBatchIDGet", {rt::Variant(data)})), 7);
}

}  // namespace
}  // namespace qorlib
