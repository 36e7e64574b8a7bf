// The editor in real windows (Qt's test library, offscreen): the secrets' real line
// edits show only the fixed mask, also while a person types a new one, and a choice
// in the real document list loads that class's setup.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "Platform/FormsQt/View.h"
#include "Tools/ZUDViewer-OC5/tests/EditorFixture.h"

namespace zudviewer::testing {
namespace {

template <class W>
W* widget(forms::Control& c) {
  formsqt::syncWindows();
  return dynamic_cast<W*>(formsqt::widgetOf(c));
}

// In real windows a box or dialog waits for a person. One left open by a fault
// (an error report, a question) is closed after a bound on the real clock and fails
// the test, so that the test ends instead of waiting for ctest's limit.
class ModalGuard {
 public:
  explicit ModalGuard(int boundMs) {
    timer_.setInterval(boundMs);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      QWidget* open = QApplication::activeModalWidget();
      if (!open) return;
      ADD_FAILURE() << "a modal window was left open: " << open->windowTitle().toStdString();
      if (auto* dialog = qobject_cast<QDialog*>(open)) {
        dialog->reject();
      } else {
        open->close();
      }
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

class EditorViewTest : public EditorTest {
 public:
  formsqt::View view;
  ModalGuard guard{2000};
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
