// The other kinds of control through real widgets: option buttons, a frame, a tabbed
// dialog, a tree view with its image list, a scroll bar, up-down arrows with their
// buddy, the menu bar, and a sizable window resized by a person.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "Platform/Forms/Frame.h"
#include "Platform/Forms/ImageList.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/OptionButton.h"
#include "Platform/Forms/Picture.h"
#include "Platform/Forms/PictureBox.h"
#include "Platform/Forms/TabbedDialog.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/TreeView.h"
#include "Platform/Forms/UpDown.h"
#include "Platform/Forms/VScrollBar.h"
#include "Platform/FormsQt/FormWindow.h"
#include "Platform/FormsQt/Metrics.h"
#include "Platform/FormsQt/tests/SampleForm.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace formsqt::test {
namespace {

using namespace forms;

// Builds controls in the model of one form, shows the form, then acts on one side and checks the
// other. Clicks, menu actions and window resizes go to the real Qt widgets and must reach the
// model, while lines, colours and captions set by code must show in the widgets or in pixels
// grabbed from them. The model measures in twips, 15 to a pixel, so the expected positions are the
// model's numbers divided by 15. After a change made by code, most tests call syncWindows before
// they look at the widget again. The fixture unloads the form after each test, while the view
// still exists.
class ViewControlsTest : public testing::Test {
 protected:
  void TearDown() override { Unload(*form); }
  // Declared before the form, so the view is constructed first and destroyed last.
  formsqt::View view;
  // 7200 by 5400 twips is 480 by 360 pixels. The form is not shown here: a test first adds its
  // controls and handlers, then calls Show itself.
  rt::Ref<Form> form = [] {
    auto f = rt::make<Form>();
    f->Move(0, 0, 7200, 5400);
    return f;
  }();
};

// The frame is passed as the parent of both options, and that shared parent makes them one group:
// turning optHub on must turn optLocal off in the model and in its widget.
TEST_F(ViewControlsTest, OptionButtonsInAFrameKeepOneOnThroughClicks) {
  auto& fra = form->add<Frame>("fraEngine");
  fra.setCaption("&Engine");
  fra.Move(120, 120, 3000, 1200);
  auto& optLocal = form->add<OptionButton>("optLocal", &fra);
  optLocal.Move(120, 300, 2000, 255);
  auto& optHub = form->add<OptionButton>("optHub", &fra);
  optHub.Move(120, 660, 2000, 255);
  optLocal.setValue(true);
  int clicks = 0;
  optHub.Click = [&] { ++clicks; };
  form->Show();
  auto* hub = widget<QRadioButton>(optHub);
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->parentWidget(), widget<QGroupBox>(fra));
  // A child's place counts from its frame, not from the form: 120 / 15 = 8 and 660 / 15 = 44.
  EXPECT_EQ(hub->pos(), QPoint(8, 44));  // inside the frame, at the model's place
  QTest::mouseClick(hub, Qt::LeftButton);
  QTest::mouseClick(hub, Qt::LeftButton);  // a second click on an option that is on changes nothing
  EXPECT_TRUE(optHub.Value());
  EXPECT_FALSE(optLocal.Value());
  EXPECT_FALSE(widget<QRadioButton>(optLocal)->isChecked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ViewControlsTest, ATabbedDialogShowsTheControlsOfTheTabAPersonPicks) {
  auto& tabs = form->add<TabbedDialog>("tabSettings");
  tabs.Move(120, 120, 6000, 3000);
  tabs.setTabs(2);
  tabs.setTabCaption(0, "General");
  tabs.setTabCaption(1, "Output");
  auto& txtFirst = form->add<TextBox>("txtFirst", &tabs);
  // Both boxes are given the same place on purpose, so what is seen there depends on the current
  // tab alone. txtFirst is given no tab page and belongs to tab 0.
  txtFirst.Move(240, 600, 2000, 315);
  auto& txtSecond = form->add<TextBox>("txtSecond", &tabs);
  txtSecond.setTabPage(1);
  txtSecond.Move(240, 600, 2000, 315);
  std::vector<int16_t> previous;
  // The handler receives the tab that was left, not the one picked: going from tab 0 to tab 1
  // records 0.
  tabs.TabClick = [&](int16_t p) { previous.push_back(p); };
  form->Show();
  QTabBar* bar = formsqt::widgetOf(tabs)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->tabText(1), "Output");
  // Qt reports a widget as visible only when its parents are shown too, so these checks need the
  // Show above.
  EXPECT_TRUE(widget<QLineEdit>(txtFirst)->isVisible());
  EXPECT_FALSE(widget<QLineEdit>(txtSecond)->isVisible());
  // The tabs are parts of one widget, so the click has to be aimed at the rectangle of tab 1;
  // without a point it would land in the middle of the bar.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(tabs.Tab(), 1);
  EXPECT_EQ(previous, std::vector<int16_t>{0});
  EXPECT_FALSE(widget<QLineEdit>(txtFirst)->isVisible());
  EXPECT_TRUE(widget<QLineEdit>(txtSecond)->isVisible());
}

TEST_F(ViewControlsTest, ATreeViewShowsItsNodesWithIconsAndReportsTheNodeClicked) {
  auto& images = form->add<ImageList>("imlIcons");
  // The picture is stored under the key "folder", and the nodes below name their icon by that key.
  images.Add(rt::make<Picture>(pictureType::Bitmap, 16, 16, "folder"), "folder");
  auto& tree = form->add<TreeView>("tvwFolders");
  tree.Move(120, 120, 4000, 3000);
  tree.setImageList(rt::Ref<rt::Object>(&images));
  // With no relative node given, the node goes to the top level. The later calls name "root" with
  // the Child relation and so land beneath it.
  TreeNode& root = tree.Nodes().Add(rt::Variant::missing(), treeRelation::Last, "root", "Hub", rt::Variant("folder"));
  // The root has to be open: Qt gives no rectangle for an item under a collapsed parent, and the
  // click on "IN" below would have nothing to aim at.
  root.setExpanded(true);
  tree.Nodes().Add(rt::Variant("root"), treeRelation::Child, "in", "IN", rt::Variant("folder"));
  std::vector<std::string> clicked;
  tree.NodeClick = [&](TreeNode& n) { clicked.push_back(n.Key()); };
  form->Show();
  auto* t = widget<QTreeWidget>(tree);
  ASSERT_EQ(t->topLevelItemCount(), 1);
  QTreeWidgetItem* in = t->topLevelItem(0)->child(0);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->text(0), "IN");
  EXPECT_FALSE(in->icon(0).isNull());
  // An item view takes its mouse events on its viewport, and visualItemRect answers in viewport
  // coordinates, so the click goes there and not to the tree widget itself.
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(in).center());
  EXPECT_EQ(clicked, std::vector<std::string>{"in"});
  EXPECT_EQ(tree.SelectedItem(), tree.Nodes().find("in"));
  // Nodes added by code show at the next turn of the windows.
  tree.Nodes().Add(rt::Variant("root"), treeRelation::Child, "out", "OUT");
  formsqt::syncWindows();
  EXPECT_EQ(t->topLevelItem(0)->childCount(), 2);
}

TEST_F(ViewControlsTest, AScrollBarAndUpDownArrowsStepTheModel) {
  auto& bar = form->add<VScrollBar>("vsbRows");
  bar.Move(4800, 120, 255, 2400);
  bar.setMax(10);
  bar.setLargeChange(3);
  auto& txtCopies = form->add<TextBox>("txtCopies");
  txtCopies.Move(120, 120, 800, 315);
  auto& updCopies = form->add<UpDown>("updCopies");
  updCopies.Move(920, 120, 255, 315);
  updCopies.setBuddyControl(&txtCopies);
  int changes = 0;
  bar.Change = [&] { ++changes; };
  form->Show();
  auto* s = widget<QScrollBar>(bar);
  // Does what a click in the bar's trough does: one page step. From 0 with a LargeChange of 3 the
  // value becomes 3, and Change fires once.
  s->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar.Value(), 3);
  EXPECT_EQ(changes, 1);
  bar.setValue(9);
  // Read with no syncWindows in between: a value set by code must be in the widget as soon as the
  // setter returns.
  EXPECT_EQ(s->value(), 9);
  auto arrows = formsqt::widgetOf(updCopies)->findChildren<QToolButton*>();
  ASSERT_EQ(arrows.size(), 2);
  // arrows[0] steps up and arrows[1] steps down, so the three clicks go 0, 1, 2, 1. The buddy box
  // must show that same last number.
  QTest::mouseClick(arrows[0], Qt::LeftButton);
  QTest::mouseClick(arrows[0], Qt::LeftButton);
  QTest::mouseClick(arrows[1], Qt::LeftButton);
  EXPECT_EQ(updCopies.Value(), 1);
  EXPECT_EQ(widget<QLineEdit>(txtCopies)->text(), "1");
}

TEST_F(ViewControlsTest, APictureBoxDrawsTheLinesAndTextCodePaintedOnIt) {
  auto& pic = form->add<PictureBox>("picPreview");
  pic.Move(120, 120, 3000, 1500);
  pic.setBackColor(color::White);
  // 150 / 15 puts the line on pixel row 10 of the drawing area. It is painted before the form is
  // shown, so the box has to keep what was drawn until there is a window.
  pic.Line(0, 150, 3000, 150, rgb(255, 0, 0));
  pic.setCurrentX(150);
  pic.setCurrentY(300);
  pic.Print("Page 1");
  // Print moves on by one text line of 195 twips, which is 13 pixels. The text therefore starts at
  // pixel (10, 20) and stands in rows 20 to 32, which the scan below covers.
  EXPECT_EQ(pic.CurrentY(), 300 + 195);  // one line of the 8.25-point font
  form->Show();
  QWidget* w = formsqt::widgetOf(pic);
  QImage image = w->grab().toImage();
  // The grabbed image includes the frame's border, while the model's coordinates start inside it,
  // so each sampled point is offset by the corner of the contents. This also counts on one image
  // pixel for each widget pixel.
  QPoint inside = static_cast<QFrame*>(w)->contentsRect().topLeft();
  EXPECT_EQ(image.pixelColor(inside + QPoint(100, 10)), QColor(255, 0, 0));  // the line at 150 twips
  bool text = false;  // some dark pixel where the text stands
  for (int x = 10; x < 60 && !text; ++x) {
    for (int y = 20; y < 34 && !text; ++y) text = image.pixelColor(inside + QPoint(x, y)).lightness() < 128;
  }
  EXPECT_TRUE(text);
  // Cls wipes the drawing in the model; after the sync the point that was red must be back to the
  // white BackColor.
  pic.Cls();
  formsqt::syncWindows();
  image = w->grab().toImage();
  EXPECT_EQ(image.pixelColor(inside + QPoint(100, 10)), QColor(255, 255, 255));
}

TEST_F(ViewControlsTest, LinesAHostDrawsByNameOnAPictureBoxShowInItsWindow) {
  auto& pic = form->add<PictureBox>("picPreview");
  pic.Move(120, 120, 3000, 1500);
  pic.setBackColor(color::White);
  pic.setForeColor(rgb(0, 0, 255));
  // Calls the method as a script host would: the name is looked up for its id, and the arguments
  // travel as variants. This path has to handle left-out arguments, which the typed call in the
  // test above does not exercise.
  auto line = [&](std::vector<rt::Variant> args) {
    pic.invoke(pic.idOfName("Line"), rt::InvokeKind::Method, args);
  };
  line({rt::Variant(0), rt::Variant(150), rt::Variant(3000), rt::Variant(150), rt::Variant(rgb(255, 0, 0))});
  line({rt::Variant(0), rt::Variant(600), rt::Variant(3000), rt::Variant(600)});  // in the ForeColor
  // Line leaves the current position at its end point, here that of the second call. Its row of
  // 600 twips is pixel row 40, sampled below.
  EXPECT_EQ(pic.CurrentX(), 3000);
  EXPECT_EQ(pic.CurrentY(), 600);
  form->Show();
  QWidget* w = formsqt::widgetOf(pic);
  QImage image = w->grab().toImage();
  QPoint inside = static_cast<QFrame*>(w)->contentsRect().topLeft();
  EXPECT_EQ(image.pixelColor(inside + QPoint(100, 10)), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(inside + QPoint(100, 40)), QColor(0, 0, 255));
}

TEST_F(ViewControlsTest, DisabledControlsShowTheirTextsInReadableGrey) {
  auto& tree = form->add<TreeView>("tvwFolders");
  tree.Move(120, 120, 3000, 1500);
  tree.Nodes().Add(rt::Variant::missing(), treeRelation::Last, "root", "MMMMMMMM");
  tree.setBackColor(rgb(192, 192, 192));  // the grey a disabled folder tree is given
  auto& lbl = form->add<Label>("lblName");
  lbl.Move(120, 1800, 3000, 255);
  lbl.setCaption("MMMMMMMM");
  lbl.setForeColor(rgb(0, 0, 128));  // its own colour gives way to the disabled grey
  auto& txt = form->add<TextBox>("txtName");
  txt.Move(120, 2200, 3000, 315);
  txt.setText("MMMMMMMM");
  form->Show();
  // The controls are disabled after they have been shown, so the test covers a widget that must
  // change its colours, not one created disabled.
  for (Control* c : std::initializer_list<Control*>{&tree, &lbl, &txt}) {
    SCOPED_TRACE(c->Name());
    c->setEnabled(false);
    formsqt::syncWindows();
    QImage image = formsqt::widgetOf(*c)->grab().toImage();
    // The darkest pixel of the text, away from the borders: grey text, not faint grey.
    int darkest = 255;
    // The window of columns 30 to 69 and rows 3 to 13 lies within the run of Ms in all three
    // controls and clear of their borders.
    for (int y = 3; y < 14; ++y) {
      for (int x = 30; x < 70; ++x) darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    }
    // Lightness runs from 0 to 255, and the text must fall between 80 and 120. The upper bound
    // fails when there is only background, such as the tree's grey at 192. The lower bound fails
    // for enabled text: black is 0, and the label's navy (0, 0, 128) is 64.
    EXPECT_LE(darkest, 0x78);
    EXPECT_GE(darkest, 0x50);  // grey, not the enabled black or navy
  }
}

TEST_F(ViewControlsTest, ADisabledHighlightedRowKeepsItsTextReadable) {
  // A grid's selected row: highlight text on the highlight colour; the grid disabled.
  auto& row = form->add<TextBox>("txtRow");
  row.Move(120, 120, 3000, 315);
  row.setText("MMMMMMMM");
  row.setBackColor(color::Highlight);
  row.setForeColor(color::HighlightText);
  form->Show();
  row.setEnabled(false);
  formsqt::syncWindows();
  QImage image = formsqt::widgetOf(row)->grab().toImage();
  // Sampled six pixels from the right edge at mid height: inside the border, and far beyond the
  // end of the text in a box 200 pixels wide.
  QColor back = image.pixelColor(image.width() - 6, image.height() / 2);
  // The text pixel that stands out most from the back colour, and how far it does.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  // 1 is the lowest contrast ratio there is, that of two equal colours, so a row whose text cannot
  // be told from its back stays at 1 and fails.
  double lb = luminance(back), best = 1;
  for (int y = 3; y < image.height() - 3; ++y) {
    for (int x = 4; x < 70; ++x) {
      double l = luminance(image.pixelColor(x, y));
      // The lighter of the two goes on top, so the ratio works for light text on dark and for dark
      // on light. White on black gives 1.05 / 0.05 = 21.
      best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
  }
  EXPECT_GE(best, 2.5) << "text on " << back.name().toStdString();
  EXPECT_EQ(back, formsqt::qtColor(color::Highlight));  // still the row's own colour
}

TEST_F(ViewControlsTest, LabelsAndFramesUnderlineTheirAccessKeys) {
  // Each control twice, with and without the "&": the marked one has an underline
  // (a short dark run in a row the plain one leaves empty there) and shows no "&"
  // (its text spans the same columns).
  auto& lblMarked = form->add<Label>("lblMarked");
  auto& lblPlain = form->add<Label>("lblPlain");
  auto& fraMarked = form->add<Frame>("fraMarked");
  auto& fraPlain = form->add<Frame>("fraPlain");
  lblMarked.setCaption("&Workflow <b>");
  lblPlain.setCaption("Workflow <b>");
  fraMarked.setCaption("&Options");
  fraPlain.setCaption("Options");
  lblMarked.Move(120, 120, 3000, 255);
  lblPlain.Move(120, 480, 3000, 255);
  fraMarked.Move(120, 840, 3000, 600);
  fraPlain.Move(120, 1560, 3000, 600);
  form->Show();
  formsqt::syncWindows();
  auto dark = [](const QImage& i, int x, int y) { return i.pixelColor(x, y).lightness() < 128; };
  // The first pair spells out its type because the compiler cannot deduce one from a bare brace
  // list; the second then follows it.
  for (auto [marked, plain] : {std::pair<Control*, Control*>{&lblMarked, &lblPlain}, {&fraMarked, &fraPlain}}) {
    SCOPED_TRACE(marked->Name());
    QImage a = formsqt::widgetOf(*marked)->grab().toImage();
    QImage b = formsqt::widgetOf(*plain)->grab().toImage();
    // The two images are compared pixel by pixel at equal coordinates, which means nothing unless
    // the sizes match.
    ASSERT_EQ(a.size(), b.size());
    bool underline = false;
    for (int y = 0; y < a.height() && !underline; ++y) {
      for (int x = 0; x < a.width(); ++x) {
        int run = 0;
        while (x + run < a.width() && dark(a, x + run, y) && !dark(b, x + run, y)) ++run;
        // An underline is about as wide as one letter. Shorter runs can come from small
        // differences between glyphs, and a longer one would be a line across the control.
        if (run >= 4 && run <= 16) underline = true;
        // Skips the run just counted. A run of 8 from x = 10 moves x to 18, and the loop's own
        // step to 19; column 18 is not lost, since it is the pixel that ended the run.
        x += run;
      }
    }
    EXPECT_TRUE(underline) << "no access key shown";
    auto inkColumns = [&](const QImage& i) {
      // Starts with the bounds crossed, so the first dark pixel sets both; an image with no ink
      // returns left greater than right.
      int left = i.width(), right = -1;
      for (int y = 0; y < i.height(); ++y) {
        for (int x = 0; x < i.width(); ++x) {
          if (dark(i, x, y)) left = std::min(left, x), right = std::max(right, x);
        }
      }
      return std::pair(left, right);
    };
    auto [leftA, rightA] = inkColumns(a);
    auto [leftB, rightB] = inkColumns(b);
    EXPECT_NEAR(leftA, leftB, 1);
    // A visible "&" would push the rest of the caption to the right by its own width, far more
    // than the one pixel allowed.
    EXPECT_NEAR(rightA, rightB, 1);
  }
  // The label's text is read as written, not as markup.
  EXPECT_EQ(static_cast<QLabel*>(formsqt::widgetOf(lblMarked))->text(), "Workflow <b>");
}

TEST_F(ViewControlsTest, AnIconBoxWithoutBorderOrPictureShowsNothing) {
  auto& picIcon = form->add<PictureBox>("picIcon");
  picIcon.Move(120, 120, 480, 480);
  form->Show();
  // Brings the window up to date, then compares all pixels with the top left one, so a border, a
  // picture or an outline makes it false.
  auto uniform = [&] {
    formsqt::syncWindows();
    QImage image = formsqt::widgetOf(picIcon)->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != image.pixel(0, 0)) return false;
      }
    }
    return true;
  };
  EXPECT_FALSE(uniform());  // the sunken border of a picture box
  picIcon.setBorderStyle(0);
  EXPECT_TRUE(uniform());  // no empty square
  EXPECT_EQ(rt::CInt(rt::getProperty(&picIcon, "BorderStyle")), 0);
  // 0 is accepted above, while 2 is outside the range of the property and must raise an error.
  EXPECT_THROW(picIcon.setBorderStyle(2), rt::Error);
}

TEST_F(ViewControlsTest, TheMenuBarShowsTheVisibleTopMenusAndRunsTheItemChosen) {
  auto& mnuFile = form->add<Menu>("mnuFile");
  mnuFile.setCaption("&File");
  auto& mnuExit = form->add<Menu>("mnuExit", &mnuFile);
  mnuExit.setCaption("E&xit");
  auto& mnuHidden = form->add<Menu>("mnuContext");
  mnuHidden.setVisible(false);
  int exits = 0;
  mnuExit.Click = [&] { ++exits; };
  form->Show();
  auto* bar = formsqt::windowOf(*form)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // The form has two top menus, but the one made invisible must get no entry in the bar.
  ASSERT_EQ(bar->actions().size(), 1);
  QMenu* file = bar->actions()[0]->menu();
  // Announces the menu as Qt does just before opening it, without a real popup, so whatever the
  // view does at that moment is done before the items are counted.
  emit file->aboutToShow();
  ASSERT_EQ(file->actions().size(), 1);
  file->actions()[0]->trigger();
  EXPECT_EQ(exits, 1);
}

TEST_F(ViewControlsTest, AMenuBarLeavesTheWholeClientAreaToTheControls) {
  auto& mnuFile = form->add<Menu>("mnuFile");
  mnuFile.setCaption("&File");
  form->add<Menu>("mnuExit", &mnuFile).setCaption("E&xit");
  auto& txt = form->add<TextBox>("txtLog");
  txt.setMultiLine(true);
  // Keeps the text box over the whole client area, so its geometry shows whether Resize ran with
  // the right scale sizes.
  form->Resize = [&] { txt.Move(0, 0, form->ScaleWidth(), form->ScaleHeight()); };
  form->setBorderStyle(borderStyle::Sizable);
  form->Show();
  auto* window = static_cast<FormWindow*>(formsqt::windowOf(*form));
  QWidget* client = window->client();
  auto* bar = window->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // The form's Height is the window's outer height, menu bar included (a sizable
  // frame: 4-pixel borders, the 19-pixel caption); ScaleHeight is the area below the bar.
  auto agree = [&] {
    // Qt's height leaves out the window frame, the model's includes it: 2 * 4 + 19 = 27 pixels
    // more. A Height of 4500 twips is 300 pixels, so the Qt window must be 273 high.
    EXPECT_EQ(form->Height() / 15, window->height() + 2 * 4 + 19);
    EXPECT_EQ(form->Width() / 15, window->width() + 2 * 4);
    EXPECT_EQ(client->size(), QSize(form->ScaleWidth() / 15, form->ScaleHeight() / 15));
    // QRect's bottom is the last row inside the rectangle, so the client area starts one row
    // further down.
    EXPECT_EQ(client->y(), bar->geometry().bottom() + 1);
    EXPECT_EQ(form->ScaleHeight(), form->Height() - (2 * 4 + 19 + bar->height()) * 15);
    EXPECT_EQ(formsqt::widgetOf(txt)->geometry(), client->rect());
  };
  agree();
  // A Height set by code, and a person's resize, keep them agreed.
  form->Move(form->Left(), form->Top(), 6000, 4500);
  formsqt::syncWindows();
  agree();
  window->resize(window->size() + QSize(30, 20));
  // Lets Qt deliver the resize, from which the model learns the new size.
  QApplication::processEvents();
  agree();
  // Sized by its client area, the form adds the menu bar to its Height.
  form->setClientSize(4500, 3000);
  formsqt::syncWindows();
  // The 3000 twips asked for must be left whole below the bar, so the Height grows by the frame,
  // the caption and the bar.
  EXPECT_EQ(form->ScaleHeight(), 3000);
  agree();
}

TEST_F(ViewControlsTest, ASizableWindowResizedByAPersonResizesTheForm) {
  form->setBorderStyle(borderStyle::Sizable);
  int resizes = 0;
  form->Resize = [&] { ++resizes; };
  auto& lbl = form->add<Label>("lblStatus");
  lbl.Move(0, 0, 1000, 255);
  form->Show();
  // Show may raise Resize itself; the count starts again so that it holds the person's resize
  // alone.
  resizes = 0;
  QWidget* window = formsqt::windowOf(*form);
  QSize before = window->size();
  window->resize(before + QSize(30, 20));
  QApplication::processEvents();
  // With no menu bar the client area is the whole window, so 30 pixels more add 450 twips. Resize
  // must come once, not a second time when the model's new size goes back to the window.
  EXPECT_EQ(form->ScaleWidth(), (before.width() + 30) * 15);
  EXPECT_EQ(form->ScaleHeight(), (before.height() + 20) * 15);
  EXPECT_EQ(resizes, 1);
  // A fixed dialog keeps its size.
  form->setBorderStyle(borderStyle::FixedDialog);
  // Equal minimum and maximum sizes are how a Qt window is kept from being resized.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

}  // namespace
}  // namespace formsqt::test
