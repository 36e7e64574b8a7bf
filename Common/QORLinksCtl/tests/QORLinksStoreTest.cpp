// The grid's rows in a release setup (AutoSave, AutoLoad, with and without a
// prefix), through the in-memory and the database-backed setup, read back by the
// shared library's link helpers; and its design-time properties in the host's
// property bag.
#include <memory>

#include "Common/QORLIB/clsQORLibrary.h"
#include "Common/QORLinksCtl/tests/GridFixture.h"
#include "Platform/OrvaneCapture/DbReleaseSetupData.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/OrvaneCapture/tests/ReleaseSetups.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"

namespace qorlinks::testing {
namespace {

using Strings = std::vector<std::string>;

// A snapshot of one link by value. The defaulted equality compares all three fields exactly,
// letter case and spaces included, and the stream operator lets a failed expectation print the
// rows readably.
struct Row {
  std::string source;
  int32_t type;
  std::string destination;
  bool operator==(const Row&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "(" << r.source << "," << r.type << "," << r.destination << ")";
  }
};

// Copies the values out in the collection's own order, so comparing two results checks order as
// well as content, and a result taken before a save stays unchanged whatever the save does to the
// links.
std::vector<Row> rowsOf(orvane::ReleaseLinks& links) {
  std::vector<Row> out;
  for (const rt::Variant& v : links.enumerate()) {
    auto l = rt::Ref<orvane::ReleaseLink>(rt::objectAs<orvane::ReleaseLink>(v));
    out.push_back({l->get_Source(), l->get_SourceType(), l->get_Destination()});
  }
  return out;
}

using orvane::testing::DatabaseSetups;
using orvane::testing::MemorySetups;

// Each test body runs once per setup kind. The base class depends on the template parameter, which
// is why the tests reach inherited members through this->.
template <class Setups>
class PersistenceTest : public GridTest {
 protected:
  // Numbering is switched off so that rows keep the destinations given to Add; with it on, a row's
  // position would replace them.
  PersistenceTest() {
    grid->put_AutoCaptionSeq(false);
    show();
  }
  Setups setups;
};

using SetupKinds = ::testing::Types<MemorySetups, DatabaseSetups>;
TYPED_TEST_SUITE(PersistenceTest, SetupKinds);

TYPED_TEST(PersistenceTest, RowsRoundTripWithAndWithoutAPrefix) {
  auto setup = this->setups.open();
  setup->Links()->Add("Batch ID", 2, "QORBATCHID");  // a link of someone else
  this->grid->Add("Vendor", 0, "Title", "Title");
  this->grid->Add("Fixed text", 1, "Subject", "Subject");
  this->grid->Add("", -1, "Keywords", "Keywords");
  this->grid->AutoSave(setup->Links().get(), "Hdr");
  // The second save has to replace the three "Hdr::" links of the first instead of appending to
  // them, while the "Batch ID" link, which lacks the prefix, stays.
  this->grid->AutoSave(setup->Links().get(), "Hdr");  // saving twice adds nothing
  // A saved destination is the prefix, "::" and the row's destination, so "Title" becomes
  // "Hdr::Title". The undefined row is saved too, with an empty source and type -1.
  EXPECT_EQ(rowsOf(*setup->Links()), (std::vector<Row>{{"Batch ID", 2, "QORBATCHID"},
                                                       {"Vendor", 0, "Hdr::Title"},
                                                       {"Fixed text", 1, "Hdr::Subject"},
                                                       {"", -1, "Hdr::Keywords"}}));
  // Loading with "Hdr" must skip this link, as nothing would be left for a destination once the
  // prefix is cut off; loading without a prefix still takes it whole.
  setup->Links()->Add("Bare", 0, "Hdr::");  // the prefix and nothing after it
  auto again = this->setups.reopen(setup);

  // The shared library's helpers read what the grid saved.
  auto library = rt::queryInterface<qorlib::_clsQORLibrary>(rt::GlobalObject(qorlib::kProgIdQORLibrary));
  auto undefined = library->QORDestinationsUndefinedGet(again->Links().get(), "Hdr");
  ASSERT_EQ(undefined->Count(), 1);
  // The collection counts from 1 and holds the full destination, prefix included.
  EXPECT_EQ(rt::CStr(undefined->Item(rt::Variant(int32_t{1}))), "Hdr::Keywords");
  EXPECT_TRUE(library->QORFieldIsUsed("Vendor", 0, again->Links().get()));

  this->grid->RemoveAll();
  // Loading appends to the rows already there, so the grid is emptied first; otherwise "Title"
  // would be refused as a duplicate. The prefix is cut off again, and the caption comes from the
  // destination, since a link stores no caption.
  this->grid->AutoLoad(again->Links().get(), "Hdr");
  EXPECT_EQ(this->destinations(), (Strings{"Title", "Subject", "Keywords"}));
  EXPECT_EQ(this->grid->get_Link(0)->get_Caption(), "Title");
  EXPECT_EQ(this->grid->get_Link(1)->get_SourceType(), 1);
  this->grid->RemoveAll();
  // "Hd" begins "Hdr::Title" but is not followed by "::", so a plain starts-with test would
  // wrongly match here.
  this->grid->AutoLoad(again->Links().get(), "Hd");  // another prefix takes nothing
  EXPECT_EQ(this->grid->get_LinkCount(), 0);
  this->grid->AutoLoad(again->Links().get(), "HDR");  // nor does the prefix in other letter case
  EXPECT_EQ(this->grid->get_LinkCount(), 0);
  this->grid->AutoLoad(again->Links().get(), "");  // no prefix takes every link whole
  EXPECT_EQ(this->destinations(),
            (Strings{"QORBATCHID", "Hdr::Title", "Hdr::Subject", "Hdr::Keywords", "Hdr::"}));
}

TYPED_TEST(PersistenceTest, NumberedRowsDeletedFromTheGridLeaveNoPhantomLinks) {
  auto setup = this->setups.open();
  setup->Links()->Add("Batch ID", 2, "QORBATCHID");
  setup->Links()->Add("Other", 0, "Other::1");
  this->grid->put_AutoCaptionSeq(true);
  for (const char* s : {"a", "b", "c"}) this->grid->Add(s, 0, "", "");
  this->grid->AutoSave(setup->Links().get(), "");
  // Delete works on the selected row, and EnsureVisible is what selects it.
  this->grid->EnsureVisible(0);
  this->grid->Delete();
  // The rows b and c are now numbered 1 and 2, so the link "3" of the first save has no row any
  // more and must go. "QORBATCHID" and "Other::1" are not plain numbers and stay.
  this->grid->AutoSave(setup->Links().get(), "");
  auto again = this->setups.reopen(setup);
  EXPECT_EQ(rowsOf(*again->Links()), (std::vector<Row>{{"Batch ID", 2, "QORBATCHID"},
                                                       {"Other", 0, "Other::1"},
                                                       {"b", 0, "1"},
                                                       {"c", 0, "2"}}));
  // Under a prefix the grid owns every link of its prefix, numbered or not.
  setup = again;
  this->grid->put_AutoCaptionSeq(false);
  this->grid->RemoveAll();
  this->grid->Add("x", 0, "Kept", "Kept");
  // No row stands behind this link, yet it carries the prefix being saved, so the save removes it.
  setup->Links()->Add("y", 0, "P::Gone");
  this->grid->AutoSave(setup->Links().get(), "P");
  std::vector<Row> rows = rowsOf(*setup->Links());
  EXPECT_EQ(rows.back(), (Row{"x", 0, "P::Kept"}));
  EXPECT_EQ(std::count(rows.begin(), rows.end(), Row{"y", 0, "P::Gone"}), 0);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), Row{"Other", 0, "Other::1"}), 1);
}

// A links collection whose Add fails once, for one destination.
class RefusingLinks : public orvane::ReleaseLinks {
 public:
  // Forwards to the collection it wraps, so whatever a save does through it happens to the setup's
  // real links.
  explicit RefusingLinks(rt::Ref<orvane::ReleaseLinks> inner, std::string refused)
      : inner_(std::move(inner)), refused_(std::move(refused)) {}
  int32_t Count() override { return inner_->Count(); }
  rt::Ref<orvane::ReleaseLink> Item(const rt::Variant& key) override { return inner_->Item(key); }
  rt::Ref<orvane::ReleaseLink> Add(const std::string& source, int32_t type, const std::string& dest) override {
    // The flag is set before raising, so only the first Add of this destination fails. A later one
    // passes, which allows an old link with the same destination to be put back after the failure.
    if (dest == refused_ && !failed_) {
      failed_ = true;
      rt::raise(0x7001, "Links.Add", "refused");
    }
    return inner_->Add(source, type, dest);
  }
  void Remove(const rt::Variant& key) override { inner_->Remove(key); }
  void RemoveAll() override { inner_->RemoveAll(); }
  std::vector<rt::Variant> enumerate() override { return inner_->enumerate(); }

 private:
  rt::Ref<orvane::ReleaseLinks> inner_;
  std::string refused_;
  bool failed_ = false;
};

TYPED_TEST(PersistenceTest, AFailingSaveLeavesTheSetupsLinksAsTheyWere) {
  auto setup = this->setups.open();
  setup->Links()->Add("Old title", 0, "Title");
  setup->Links()->Add("Old subject", 0, "Subject");
  this->grid->Add("New title", 0, "Title", "Title");
  this->grid->Add("New subject", 0, "Subject", "Subject");
  std::vector<Row> before = rowsOf(*setup->Links());
  // "Subject" belongs to the second row, so the refusal comes when the save is already under way,
  // not at its start.
  auto refusing = rt::make<RefusingLinks>(setup->Links(), "Subject");
  EXPECT_EQ(raised([&] { this->grid->AutoSave(refusing.get(), ""); }).number, 0x7001);
  EXPECT_EQ(rowsOf(*setup->Links()), before);
}

TYPED_TEST(PersistenceTest, LoadingADuplicateStopsThereAndKeepsTheRowsBefore) {
  auto setup = this->setups.open();
  for (const char* d : {"A", "B", "C"}) setup->Links()->Add("s", 0, d);
  // Duplicates are compared without regard to letter case and outer spaces, so "b " clashes with
  // the link "B".
  this->grid->Add("mine", 0, "b ", "Mine");
  this->events.clear();
  Raised r = raised([&] { this->grid->AutoLoad(setup->Links().get(), ""); });
  EXPECT_EQ(r.number, static_cast<int32_t>(0x80040207));
  EXPECT_EQ(this->destinations(), (Strings{"b ", "A"}));
  // The first pair belongs to "A". The lone BeforeChange is the refused "B", and "C" is never
  // tried.
  EXPECT_EQ(this->events, (Strings{"BeforeChange", "Change", "BeforeChange"}));
}

// ---- The property bag ----

class PropertyBagTest : public GridTest {};

TEST_F(PropertyBagTest, AWrittenBagHoldsAllEighteenKeysAndReadsBackTheSame) {
  grid->put_MaxLinks(4);
  grid->put_LinkCaption("Field");
  // Zero is the lowest valid limit and must come back as 0, not be taken for a missing entry.
  grid->put_TextConstantMaxLength(0);
  grid->put_Sorted(true);
  grid->put_VisibleButtonMove(false);
  grid->put_MenuCustom("Choices");
  show();
  // Unloading the form writes the bag, so it can be inspected only after this.
  forms::Unload(*form);
  const rt::Ref<forms::PropertyBag>& bag = uc->savedProperties();
  for (const char* key : {"LinkTextWidth", "LinkCaptionWidth", "VisibleButtons", "VisibleButtonAdd",
                          "VisibleButtonDelete", "VisibleButtonDeleteAll", "VisibleButtonMove", "LinkCaption",
                          "LinkText", "VisibleTitle", "AutoCaptionSeq", "FillToMaxRows", "Enabled", "Sorted",
                          "VisibleCaptionColumn", "MaxLinks", "MenuCustom", "TextConstantMaxLength"}) {
    EXPECT_TRUE(bag->contains(key)) << key;
  }
  // The loop above finds missing keys; the size also catches a key too many.
  EXPECT_EQ(bag->size(), 18u);
  show();  // the next load reads them
  EXPECT_EQ(grid->get_MaxLinks(), 4);
  EXPECT_EQ(grid->get_LinkCaption(), "Field");
  EXPECT_EQ(grid->get_TextConstantMaxLength(), 0);
  EXPECT_TRUE(grid->get_Sorted());
  EXPECT_FALSE(grid->get_VisibleButtonMove());
  EXPECT_EQ(grid->get_MenuCustom(), "Choices");
  EXPECT_TRUE(grid->get_AutoCaptionSeq());
}

TEST_F(PropertyBagTest, ABagWithoutEntriesGivesTheDefaultsAndABadLimitFallsBack) {
  auto bag = rt::make<forms::PropertyBag>();
  // Text that cannot be read as a number must not abort the load. The Enabled entry below shows
  // that the other properties are still read.
  bag->WriteProperty("TextConstantMaxLength", rt::Variant("lots"));
  bag->WriteProperty("Enabled", rt::Variant(false));
  place(bag.get(), "lnkLoaded");
  EXPECT_FALSE(grid->get_VisibleTitle());
  EXPECT_TRUE(grid->get_AutoCaptionSeq());
  EXPECT_TRUE(grid->get_FillToMaxRows());
  EXPECT_EQ(grid->get_MaxLinks(), -1);
  EXPECT_EQ(grid->get_TextConstantMaxLength(), 254);  // the unreadable limit, and the load went on
  EXPECT_FALSE(grid->get_Enabled());

  // This one is a readable number, but above the highest limit of 254, so it falls back in the
  // same way.
  bag->WriteProperty("TextConstantMaxLength", rt::Variant(int16_t{300}));
  place(bag.get(), "lnkOutOfRange");
  EXPECT_EQ(grid->get_TextConstantMaxLength(), 254);
}

TEST_F(PropertyBagTest, SettersCheckTheirRangesAndTellTheHost) {
  std::vector<std::string> changed;
  uc->PropertyChangedNotify.connect([&](const std::string& name) { changed.push_back(name); });
  // Both ends of the range are accepted. 254 is set last, so the check after the refused values
  // shows that -1 and 255 left it alone.
  for (int16_t ok : {0, 254}) EXPECT_EQ(raised([&] { grid->put_TextConstantMaxLength(ok); }).number, 0);
  for (int16_t bad : {-1, 255}) {
    Raised r = raised([&] { grid->put_TextConstantMaxLength(bad); });
    EXPECT_EQ(r.number, 380);
    EXPECT_EQ(r.source, "QORLINKS");
    EXPECT_EQ(r.description, "Illegal value");
  }
  EXPECT_EQ(grid->get_TextConstantMaxLength(), 254);
  EXPECT_TRUE(changed.empty());  // the text limit is not announced
  grid->put_VisibleTitle(false);
  grid->put_MaxLinks(-1);
  grid->put_FillToMaxRows(false);
  grid->put_LinkCaptionWidth(1200);
  // One notification per setter, in call order, even though no form has been shown yet.
  EXPECT_EQ(changed, (Strings{"VisibleTitle", "MaxLinks", "FillToMaxRows", "LinkCaptionWidth"}));

  // The text width widens the whole control; the caption width does not.
  show();
  int32_t width = uc->Width();
  int16_t textWidth = grid->get_LinkTextWidth();
  // The sum is an int and is narrowed back to the property's 16-bit type.
  grid->put_LinkTextWidth(static_cast<int16_t>(textWidth + 500));
  EXPECT_EQ(uc->Width(), width + 500);
  grid->put_LinkCaptionWidth(1000);
  EXPECT_EQ(uc->Width(), width + 500);
  EXPECT_EQ(caption(0).Width(), 1000);  // repainted at once
}

}  // namespace
}  // namespace qorlinks::testing
