// The batch tree on a seeded database: nodes, their order, keys, texts and images;
// the visibility flags; partial and full refreshes; selection; a batch another
// process holds while the tree builds; batches of one name.
#include <algorithm>

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Text.h"
#include "Tools/ZudRunner-OC5/tests/ViewerFixture.h"

namespace zud::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::Not;

TEST_F(ViewerTest, TheTreeShowsClassesFormsScriptsAndDocumentsInOrder) {
  // The batch is made before show(), so the first build of the tree already finds its two
  // documents.
  const std::string batch = sampleBatch(2);
  QORBatchViewer& v = show();
  // Two spaces of indent stand for one level, and the number in brackets is the node's image: 1
  // batch class, 2 document class, 3 release script, 4 document, 5 form. Under a document class
  // the forms come before the scripts, and documents hang below the form they were made with. A
  // script line gains " - " and the setup's name where there is one, as in "Recording - Letters
  // out".
  EXPECT_THAT(treeLines(), ElementsAre("Accounts [1]",                                    //
                                       "  Invoices [2]",                                  //
                                       "    Invoice Form [5]",                            //
                                       "      " + batch + " #1 :  SUSPENDED [4]",         //
                                       "      " + batch + " #2 :  SUSPENDED [4]",         //
                                       "    Credit Note [5]",                             //
                                       "    Recording [3]",                               //
                                       "  Letters [2]",                                   //
                                       "    Letter [5]",                                  //
                                       "    Recording - Letters out [3]",                 //
                                       "Transfers [1]",                                   //
                                       "  Transfer [2]",                                  //
                                       "    Transfer Form [5]",                           //
                                       "    Recording [3]",                               //
                                       "Drafts [1]",                                      //
                                       "  Draft [2]",                                     //
                                       "    Draft Form [5]",                              //
                                       "Empty [1]"));
  // 4 batch classes, 4 document classes, 5 forms and 3 scripts make 16 nodes; the 2 documents
  // bring them to 18. The counts in the tests below start from the same 16.
  EXPECT_EQ(v.NodeCount(), 18);
  // Keys as the wrapper and the editor build them.
  EXPECT_EQ(node("BAccounts").Text(), "Accounts");
  EXPECT_EQ(node("DOC_KEY::Accounts:Invoices").Text(), "Invoices");
  EXPECT_EQ(node("DOC_KEY::Accounts:Invoices:Credit Note").Text(), "Credit Note");
  // Scripts follow the forms, so the last child is the script. Its key ends in a number that the
  // test does not fix, hence the pattern instead of a plain comparison.
  const std::string letters = node("DOC_KEY::Accounts:Letters").children().back()->Key();
  // A script's key names the document class first and the batch class second, the reverse of a
  // DOC_KEY.
  EXPECT_THAT(letters, MatchesRegex("RS_KEY::Letters:Accounts:Recording - Letters out: [0-9]+"));
  const std::string invoices = node("DOC_KEY::Accounts:Invoices").children().back()->Key();
  EXPECT_THAT(invoices, MatchesRegex("RS_KEY::Invoices:Accounts:Recording: [0-9]+"));
  // The tag of a document node carries the name of its batch, here read from the second document.
  EXPECT_EQ(rt::CStr(node(docKey(batch, 2)).Tag()), batch);
  // Every node is expanded; the first batch class is selected and active.
  for (int32_t i = 1; i <= v.NodeCount(); ++i) EXPECT_TRUE(v.tvUpgrade.Nodes().Item(rt::Variant(i)).Expanded());
  EXPECT_EQ(v.tvUpgrade.SelectedItem()->Key(), "BAccounts");
  EXPECT_EQ(w_->ActiveBatchDef->get_Name(), "Accounts");
}

// A batch made before its batch class was last published holds expired documents:
// their nodes are of their own kind, shown or left out by their own flag.
TEST_F(ViewerTest, DocumentsOfABatchMadeBeforeTheLastPublishAreExpired) {
  const std::string batch = sampleBatch(1);
  // PublishBatchDef works on the active batch class, so that is set first. Publishing has to
  // follow sampleBatch: a batch made afterwards would be current and get image 4.
  w_->SetActiveBatchDef("Accounts");
  w_->PublishBatchDef();
  QORBatchViewer& v = show();
  EXPECT_THAT(treeLines(), Contains("      " + batch + " #1 :  SUSPENDED [6]"));
  // No Refresh follows: clearing this flag takes the expired nodes out of the standing tree at
  // once.
  v.setVisibleOutOfDateNodes(false);
  EXPECT_THAT(treeLines(), Not(Contains("      " + batch + " #1 :  SUSPENDED [6]")));
}

// A document class in two batch classes shows under each only the release setup
// of that batch class.
TEST_F(ViewerTest, ASharedDocumentClassShowsEachBatchClassItsOwnReleaseSetup) {
  // The rows are written before show(), because the tree reads the database as it is built. The
  // two names in the WHERE clause cut the cross join down to the one pair wanted.
  database().run(
      "INSERT INTO batch_class_docs(batch_class_id, doc_class_id) SELECT b.id, d.id FROM batch_classes b, doc_classes d "
      "WHERE b.name='Transfers' AND d.name='Invoices'");
  // This setup uses the same script, Recording, as the one under Accounts but has a name of its
  // own, so the node text tells which of the two setups was found.
  database().run(
      "INSERT INTO release_setups(batch_class_id, doc_class_id, script_id, saved, name) SELECT b.id, d.id, s.id, 1, "
      "'Transfer out' FROM batch_classes b, doc_classes d, release_scripts s "
      "WHERE b.name='Transfers' AND d.name='Invoices' AND s.name='Recording'");
  show();
  const auto& accounts = node("DOC_KEY::Accounts:Invoices").children();
  const auto& transfers = node("DOC_KEY::Transfers:Invoices").children();
  ASSERT_FALSE(accounts.empty());
  ASSERT_FALSE(transfers.empty());
  EXPECT_EQ(accounts.back()->Text(), "Recording");
  EXPECT_EQ(transfers.back()->Text(), "Recording - Transfer out");
  // Image 3 marks scripts. Counting them catches a setup of the other batch class that slipped in
  // ahead of the last child, which the text checks above would not see.
  EXPECT_EQ(std::count_if(accounts.begin(), accounts.end(), [](auto* n) { return rt::CInt(n->Image()) == 3; }), 1);
  EXPECT_EQ(std::count_if(transfers.begin(), transfers.end(), [](auto* n) { return rt::CInt(n->Image()) == 3; }), 1);
}

TEST_F(ViewerTest, VisibilityFlagsDecideWhichKindsAreBuilt) {
  sampleBatch(1);
  QORBatchViewer& v = show();
  v.setVisibleDocumentNodes(false);  // removed at once
  // 17 nodes with the one document, 16 without it.
  EXPECT_EQ(v.NodeCount(), 16);
  // Switching the flag back on also works without a Refresh: the document returns at once.
  v.setVisibleDocumentNodes(true);
  EXPECT_EQ(v.NodeCount(), 17);
  v.setVisibleScriptNodes(false);  // only at the next full rebuild
  // Still 17, as the three script nodes stay until the rebuild below.
  EXPECT_EQ(v.NodeCount(), 17);
  v.Refresh(true);
  // 17 less the 3 scripts.
  EXPECT_EQ(v.NodeCount(), 14);
  v.setVisibleFormDefNodes(false);
  v.Refresh(true);
  // The 5 forms go and take the 1 document below them along: 14 - 6 = 8, the batch classes and
  // document classes, four of each.
  EXPECT_EQ(v.NodeCount(), 8);  // no forms, so no documents either
  v.setVisibleDocumentDefNodes(false);
  v.Refresh(true);
  EXPECT_THAT(treeLines(), ElementsAre("Accounts [1]", "Transfers [1]", "Drafts [1]", "Empty [1]"));
}

TEST_F(ViewerTest, APartialRefreshKeepsCachedBatchesAddsNewOnesAndDropsGoneOnes) {
  const std::string first = sampleBatch(1);
  QORBatchViewer& v = show();
  // Selects the very node whose batch is deleted next, so the partial refresh also has to cope
  // with a selection that disappears.
  v.tvUpgrade.userClickNode(node(docKey(first, 1)));
  const std::string second = sampleBatch(1, "Credit Note");
  // DeleteBatch removes the active batch, so the first one is made active before the call;
  // otherwise another batch could be deleted.
  w_->SetActiveBatchInfo(first);
  w_->DeleteBatch();
  // One partial refresh has to do both jobs: drop the deleted batch and add the one made since the
  // tree was shown.
  v.Refresh(false);
  EXPECT_EQ(v.tvUpgrade.Nodes().find(docKey(first, 1)), nullptr);
  EXPECT_EQ(node(docKey(second, 1)).Parent()->Key(), "DOC_KEY::Accounts:Invoices:Credit Note");
  // The selected node stays selected on a partial refresh, nothing on a full one.
  v.tvUpgrade.userClickNode(node(docKey(second, 1)));
  v.Refresh(false);
  EXPECT_EQ(v.tvUpgrade.SelectedItem()->Key(), docKey(second, 1));
  v.Refresh(true);
  // This differs from the first showing, which selects the first batch class.
  EXPECT_EQ(v.tvUpgrade.SelectedItem(), nullptr);
  // The node itself is back after the rebuild, so the empty selection above is not due to a
  // missing node.
  EXPECT_NE(v.tvUpgrade.Nodes().find(docKey(second, 1)), nullptr);
}

TEST_F(ViewerTest, SelectingANodeMakesItsObjectsActiveAndTellsTheHost) {
  const std::string batch = sampleBatch(1, "Letter", "Letters");
  QORBatchViewer& v = show();
  // The handlers are set after show(), so nothing raised while the tree was first built gets into
  // events_.
  v.BatchDefNodeSelected = [&](const rt::Ref<BatchDef>& o) { events_.push_back("BatchDef " + o->get_Name()); };
  v.DocumentDefNodeSelected = [&](const rt::Ref<DocDef>& o) { events_.push_back("DocDef " + o->get_Name()); };
  v.FormDefNodeSelected = [&](const rt::Ref<FormDef>& o) { events_.push_back("FormDef " + o->get_Name()); };
  v.ReleaseScriptNodeSelected = [&](const rt::Ref<ReleaseScript>& o) {
    // The setup is read from the wrapper inside the handler, which proves that the active release
    // setup has already changed when the host is told.
    events_.push_back("Script " + o->get_Name() + " of " + w_->ActiveReleaseSetup->get_SetupText());
  };
  // The number passed to the host counts from 0: the node "#1" arrives as 0, while its key and
  // text count from 1.
  v.DocumentNodeSelected = [&](const rt::Ref<BatchInfo>& o, int16_t n) {
    events_.push_back("Document " + o->get_Name() + " " + std::to_string(n));
  };
  v.tvUpgrade.userClickNode(node("BTransfers"));
  EXPECT_EQ(w_->ActiveBatchDef->get_Name(), "Transfers");
  v.tvUpgrade.userClickNode(node("DOC_KEY::Accounts:Letters"));
  v.tvUpgrade.userClickNode(node("DOC_KEY::Accounts:Invoices:Credit Note"));
  EXPECT_EQ(w_->ActiveFormDef->get_Name(), "Credit Note");
  v.tvUpgrade.userClickNode(*node("DOC_KEY::Accounts:Letters").children().back());
  // A right click selects as well (the document menu is dismissed).
  user_.dismissPopupMenu();
  v.tvUpgrade.userClickNode(node(docKey(batch, 1)), forms::button::Right);
  // Choosing a document also moves the wrapper to its batch and, as the next check shows, to its
  // document class.
  EXPECT_EQ(w_->ActiveBatchInfo->get_Name(), batch);
  EXPECT_EQ(w_->ActiveDocDef->get_Name(), "Letters");
  EXPECT_THAT(events_, ElementsAre("BatchDef Transfers", "DocDef Letters", "FormDef Credit Note",
                                   "Script Recording of Letters out", "Document " + batch + " 0"));
  EXPECT_EQ(v.tvUpgrade.ToolTipText(), "Document");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ViewerTest, EachNodeKindTellsItsKindInTheToolTip) {
  // The order makes the two kinds: this batch precedes the publish and expires, the one made after
  // it stays current.
  const std::string expired = sampleBatch(1);
  w_->SetActiveBatchDef("Accounts");
  w_->PublishBatchDef();
  const std::string current = sampleBatch(1, "Letter", "Letters");
  QORBatchViewer& v = show();
  // The script's key is taken from the tree because its closing number is not known beforehand.
  // The cases cover the six node kinds, with documents in both their states.
  const std::pair<std::string, const char*> cases[] = {
      {"BAccounts", "Batch class"},
      {"DOC_KEY::Accounts:Invoices", "Document class"},
      {"DOC_KEY::Accounts:Invoices:Invoice Form", "Form"},
      {node("DOC_KEY::Accounts:Invoices").children().back()->Key(), "Release script"},
      {docKey(current, 1), "Document"},
      {docKey(expired, 1), "Expired document"},
  };
  for (const auto& [key, tip] : cases) {
    v.tvUpgrade.userClickNode(node(key));
    // Keys may contain NUL characters; they are turned into "|" so that a failure message can be
    // read.
    EXPECT_EQ(v.tvUpgrade.ToolTipText(), tip) << rt::replace(key, std::string(1, '\0'), "|");
  }
  // The streamed part is evaluated on failure alone, so front() is not called on an empty list
  // when the test passes.
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(ViewerTest, ABatchHeldByAnotherProcessDoesNotStopTheTree) {
  const std::string held = sampleBatch(1);
  const std::string free = sampleBatch(2, "Credit Note");
  // The lock has to be in place before show() and last until the end of the test, so the holder is
  // a local that lives as long as the checks.
  LockHolder other(files_.path, held);
  // Without the lock the rest would prove nothing, so the test stops here if it was not obtained.
  ASSERT_TRUE(other.locked());
  QORBatchViewer& v = show();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(v.tvUpgrade.Nodes().find(docKey(held, 1)), nullptr);
  // The other batch and a later batch class are still there, so the build went on past the locked
  // batch.
  EXPECT_NE(v.tvUpgrade.Nodes().find(docKey(free, 2)), nullptr);
  EXPECT_NE(v.tvUpgrade.Nodes().find("BTransfers"), nullptr);
  // The locked batch is reported as a line in the log box, while errors_ stays empty.
  EXPECT_THAT(logBoxLines(), ::testing::Contains("The batch '" + held + "' is locked by another user; its documents are not shown."));
}

TEST_F(ViewerTest, BatchesOfOneNameEachKeepTheirNodes) {
  const std::string first = sampleBatch(2);
  const std::string second = sampleBatch(2);
  // The parameters fill the question marks in order: the second batch takes the name of the first.
  database().run("UPDATE batches SET name=? WHERE name=?", {first, second});
  QORBatchViewer& v = show();
  // The last argument of docKey tells batches of one name apart, 1 for one and 2 for the other;
  // without such a part in the key their documents would collide.
  EXPECT_NE(v.tvUpgrade.Nodes().find(docKey(first, 2, "Accounts", 1)), nullptr);
  EXPECT_NE(v.tvUpgrade.Nodes().find(docKey(first, 2, "Accounts", 2)), nullptr);
  // Two batches of two documents each: 2 x 2 = 4 nodes below the form.
  EXPECT_EQ(node("DOC_KEY::Accounts:Invoices:Invoice Form").Children(), 4);
}

TEST_F(ViewerTest, WithoutBatchClassesTheTreeStaysEmpty) {
  database().run("DELETE FROM batch_classes");
  QORBatchViewer& v = show();
  // Here there is no first batch class to select, and showing the control must still raise no
  // error.
  EXPECT_EQ(v.NodeCount(), 0);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ViewerTest, TheLogBoxTakesTheWrappersLinesAndTheLayoutFollowsIt) {
  QORBatchViewer& v = show();
  w_->SetActiveBatchDef("Accounts");
  w_->PublishBatchDef();
  // A log line is written with its line break in front, so the box's text begins with one.
  EXPECT_EQ(v.txtMessage.Text().substr(0, 2), "\r\n");
  EXPECT_THAT(logBoxLines(), ::testing::Contains("Publish BATCHDEF: Accounts"));
  const int32_t logHeight = v.txtMessage.Height();
  // The control is 6000 high in this fixture, and the tree gets what the log box leaves.
  EXPECT_EQ(v.tvUpgrade.Height(), 6000 - logHeight);
  v.setVisibleLog(false);
  EXPECT_EQ(v.tvUpgrade.Height(), 6000);
  v.setVisibleLog(true);
  EXPECT_EQ(v.txtMessage.Top(), 6000 - logHeight);
  // 100 by 200 is below the smallest size, so both sides are raised to 500.
  v.Move(0, 0, 100, 200);
  EXPECT_EQ(v.Width(), 500);
  EXPECT_EQ(v.Height(), 500);
}

// Each line goes below the ones before, with the caret just before the end, counted
// in characters: a name with letters beyond ASCII keeps the box whole.
TEST_F(ViewerTest, TheLogBoxKeepsEveryLineAndShowsItsEnd) {
  QORBatchViewer& v = show();
  // Clears whatever was logged while the control was shown, so that the whole text can be compared
  // below.
  v.txtMessage.setText("");
  w_->Log("Document Def:Rechnungen Müller");
  w_->Log("Größe geprüft");
  w_->Log("Closing Script");
  EXPECT_EQ(v.txtMessage.Text(), "\r\nDocument Def:Rechnungen Müller\r\nGröße geprüft\r\nClosing Script");
  // The text has 2 + 30 + 2 + 13 + 2 + 14 = 63 characters, and the caret stands one before the
  // end, at 62. Counted in UTF-8 bytes it would be 67 long, as the four letters beyond ASCII take
  // two bytes each.
  EXPECT_EQ(v.txtMessage.SelStart(), 62);
  EXPECT_EQ(v.txtMessage.SelLength(), 0);
}

TEST_F(ViewerTest, HostsCallTheControlByItsDispatchIdentifiers) {
  QORBatchViewer& v = show();
  std::vector<rt::Variant> none;
  // Hosts bind to these numbers, so an identifier must keep its value even when members are added
  // or moved.
  EXPECT_EQ(v.idOfName("NodeCount"), static_cast<int32_t>(0x68030000));
  // Written in lower case on purpose: the name is found whatever its case.
  EXPECT_EQ(v.idOfName("refresh"), 0x6003001F);
  EXPECT_EQ(v.idOfName("SaveState"), 0x60030023);
  EXPECT_EQ(v.idOfName("LoadState"), 0x60030024);
  EXPECT_EQ(rt::CInt(v.invoke(0x68030000, rt::InvokeKind::PropertyGet, none)), 16);
  // The single argument is the one Refresh takes, True for a full rebuild.
  std::vector<rt::Variant> full{rt::Variant(true)};
  v.invoke(0x6003001F, rt::InvokeKind::Method, full);
  // Still 16: the rebuild replaces the old nodes and does not add a second set.
  EXPECT_EQ(v.NodeCount(), 16);
}

// The host's saved properties: an empty bag leaves all six flags True; each entry
// stored False alone clears its own flag and no other; saving writes all six.
TEST(ViewerProperties, EachSavedEntrySetsItsOwnFlagAndAllSixAreWritten) {
  using Flag = bool (QORBatchViewer::*)() const;
  // The order of the rows matters: row i is character i of the string flagsOf builds, and the loop
  // below relies on VisibleLog being row 5.
  const struct {
    const char* entry;
    Flag flag;
  } flags[] = {
      {"VisibleDocumentNodes", &QORBatchViewer::VisibleDocumentNodes},
      {"VisibleScriptNodes", &QORBatchViewer::VisibleScriptNodes},
      {"VisibleDocumentDefNodes", &QORBatchViewer::VisibleDocumentDefNodes},
      {"VisibleOutOfDateNodes", &QORBatchViewer::VisibleOutOfDateNodes},
      {"VisibleFormDefNodes", &QORBatchViewer::VisibleFormDefNodes},
      {"VisibleLog", &QORBatchViewer::VisibleLog},
  };
  auto host = rt::make<forms::Form>();
  auto flagsOf = [&](const QORBatchViewer& v) {
    std::string s;
    for (const auto& f : flags) s += (v.*f.flag)() ? '1' : '0';
    return s;
  };
  auto empty = rt::make<forms::PropertyBag>();
  auto& all = forms::siteUserControl<QORBatchViewer>(*host, "all", empty.get());
  EXPECT_EQ(flagsOf(all), "111111");
  EXPECT_TRUE(all.txtMessage.Visible());
  // Ending the control is what writes its properties, so savedProperties() is read after this
  // call.
  all.terminate();
  ASSERT_EQ(all.savedProperties()->size(), 6u);
  // The flags are compared as the text they convert to, "True" or "False".
  for (const auto& f : flags) EXPECT_EQ(rt::CStr(all.savedProperties()->ReadProperty(f.entry)), "True") << f.entry;

  for (size_t i = 0; i < std::size(flags); ++i) {
    SCOPED_TRACE(flags[i].entry);
    auto bag = rt::make<forms::PropertyBag>();
    // The bag holds this one entry; the five it lacks must fall back to True.
    bag->WriteProperty(flags[i].entry, rt::Variant(false));
    auto& v = forms::siteUserControl<QORBatchViewer>(*host, "v" + std::to_string(i), bag.get());
    std::string expected(6, '1');
    // For i = 2 the expected string is "110111": VisibleDocumentDefNodes alone is off.
    expected[i] = '0';
    EXPECT_EQ(flagsOf(v), expected);
    // The log box is hidden in the last round alone, where VisibleLog is the entry stored as
    // False.
    EXPECT_EQ(v.txtMessage.Visible(), i != 5);
    v.terminate();
    // The False that was read in must be written out again, not replaced by the default.
    EXPECT_EQ(rt::CStr(v.savedProperties()->ReadProperty(flags[i].entry)), "False");
  }
}

// Each flag set by the host is marked changed under its own entry name.
TEST_F(ViewerTest, EachFlagSetMarksItsOwnPropertyChanged) {
  QORBatchViewer& v = show();
  std::vector<std::string> changed;
  // Connected after show(), so the list holds just what the six calls below report.
  v.PropertyChangedNotify.connect([&](const std::string& name) { changed.push_back(name); });
  v.setVisibleDocumentNodes(false);
  v.setVisibleScriptNodes(false);
  v.setVisibleDocumentDefNodes(false);
  v.setVisibleOutOfDateNodes(false);
  v.setVisibleFormDefNodes(false);
  v.setVisibleLog(false);
  // Comparing whole lists also checks that a call reports once and in order. The parentheses keep
  // the macro from splitting the braced list at its commas.
  EXPECT_EQ(changed, (std::vector<std::string>{"VisibleDocumentNodes", "VisibleScriptNodes", "VisibleDocumentDefNodes",
                                               "VisibleOutOfDateNodes", "VisibleFormDefNodes", "VisibleLog"}));
}

TEST(ViewerMenus, EveryMenuAndItemTakesItsCaptionFromTheStringTable) {
  auto host = rt::make<forms::Form>();
  // Sited without a property bag and never shown, so the captions must be set by the time the
  // control is sited.
  auto& v = forms::siteUserControl<QORBatchViewer>(*host, "viewer");
  // The "&" in a caption marks the access key and is part of the text compared.
  const std::pair<forms::Menu*, const char*> captions[] = {
      {&v.mnuDocument, "Document"},
      {&v.mnuDocumentRelease, "&Release"},
      {&v.mnuDocumentDelete, "&Delete"},
      {&v.mnuDocumentMakeSuspended, "&Make Suspended"},
      {&v.mnuDocumentKeepAfterRelease, "&Keep after release"},
      {&v.mnuForm, "Form"},
      {&v.mnuFormImport, "&Import..."},
      {&v.mnuScript, "Script"},
      {&v.mnuScriptSetup, "&Setup..."},
      {&v.mnuScriptPublish, "&Publish"},
      {&v.mnuScriptChange, "&Change..."},
      {&v.mnuScriptUpgrade, "&Upgrade..."},
      {&v.mnuScriptAutoPublish, "&Auto-publish"},
  };
  for (const auto& [menu, caption] : captions) EXPECT_EQ(menu->Caption(), caption) << menu->Name();
  // Both check marks are on from the start, before any saved state has been loaded.
  EXPECT_TRUE(v.mnuDocumentKeepAfterRelease.Checked());
  EXPECT_TRUE(v.mnuScriptAutoPublish.Checked());
  EXPECT_EQ(v.NodeCount(), 0);  // not shown yet: no tree
}

}  // namespace
}  // namespace zud::testing
