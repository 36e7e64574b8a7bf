// The editor in real windows (Qt's test library, offscreen): the secrets' real line
// edits show only the fixed mask, also while a person types a new one, and a choice
// in the real document list loads that class's setup.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "Platform/FormsQt/View.h"
#include "Tools/ZUDViewer-OC5/tests/EditorFixture.h"

namespace zudviewer::testing {
namespace {

template <class W>
W* widget(forms::Control& c) {
  formsqt::syncWindows();
  return dynamic_cast<W*>(formsqt::widgetOf(c));
}

class EditorViewTest : public EditorTest {
 public:
  formsqt::View view;
};

TEST_F(EditorViewTest, SecretsShowOnlyTheMaskInTheRealWindowWhileTyped) {
  frmMain& f = open();
  QWidget* window = formsqt::windowOf(f);
  ASSERT_NE(window, nullptr);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));

  auto* password = widget<QLineEdit>(f.txtPassword);
  auto* connect = widget<QLineEdit>(f.txtConnectString);
  ASSERT_NE(password, nullptr);
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(password->text(), "********");
  EXPECT_EQ(connect->text(), "********");

  f.txtPassword.SetFocus();
  QTest::keyClicks(password, "abc");
  formsqt::syncWindows();
  EXPECT_EQ(f.txtPassword.Text(), "abc");  // entering the box selected the whole secret
  EXPECT_EQ(password->text(), "********");
  EXPECT_TRUE(f.setupDirty());
}

TEST_F(EditorViewTest, AChoiceInTheRealDocumentListLoadsItsSetup) {
  frmMain& f = open();
  auto* documents = widget<QComboBox>(f.cmbDocument);
  ASSERT_NE(documents, nullptr);
  ASSERT_EQ(documents->count(), 3);
  documents->activated(1);
  EXPECT_EQ(f.txtDocClassName.Text(), "Letters");
  formsqt::syncWindows();
  EXPECT_EQ(widget<QLineEdit>(f.txtDocClassName)->text(), "Letters");
}

}  // namespace
}  // namespace zudviewer::testing
