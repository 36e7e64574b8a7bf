// The start of the program: a missing database and a cancelled login end with a
// message that says so; a login the database accepts opens the loaded window.
#include "Tools/ZUDViewer-OC5/tests/EditorFixture.h"

#include "Platform/Forms/TextBox.h"
#include "Tools/ZUDViewer-OC5/EditorStart.h"

namespace zudviewer::testing {
namespace {

TEST_F(EditorTest, AMissingDatabaseIsNamedInsteadOfAQuietExit) {
  const std::string missing = files_.folder + "/none.db";
  user.answerMessageBox(sys::mb::OK);
  EXPECT_EQ(startEditor("zudviewer-test", missing), nullptr);
  auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "ZUDViewer-OC5");
  EXPECT_EQ(boxes[0].style, sys::mb::Critical);
  EXPECT_NE(boxes[0].text.find("The capture database " + missing + " does not exist."), std::string::npos);
  EXPECT_FALSE(sys::fileExists(missing));  // nothing is created
}

TEST_F(EditorTest, ACancelledLoginSaysSoAndEnds) {
  user.clickOn("cmdCancel").answerMessageBox(sys::mb::OK);
  EXPECT_EQ(startEditor("zudviewer-test", files_.path), nullptr);
  user.expectDone();
  auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.substr(0, 34), "The login was cancelled, so the ca");
}

TEST_F(EditorTest, AnAcceptedLoginOpensTheLoadedWindow) {
  user.inModal([](forms::Form& dlg) {
        dlg.control<forms::TextBox>("txtUsername").setText(kUser);
        dlg.control<forms::TextBox>("txtPassword").setText(kPassword);
      })
      .clickOn("cmdOK");
  form = startEditor("zudviewer-test", files_.path);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->txtDocClassName.Text(), "Invoices");
  EXPECT_TRUE(messageBoxes().empty());
  // The password is kept nowhere in the trace.
  EXPECT_EQ(traceText().find(kPassword), std::string::npos);
}

// A database without batch classes: the message, then no window is left loaded
// (one left behind was torn down after the forms runtime at exit, a crash).
TEST_F(EditorTest, ADatabaseWithoutBatchClassesLeavesNoWindowLoaded) {
  for (const char* table : {"batch_class_docs", "release_setups", "queues", "batch_classes"}) {
    CaptureDb(files_.path).run(std::string("DELETE FROM ") + table);
  }
  user.inModal([](forms::Form& dlg) {
        dlg.control<forms::TextBox>("txtUsername").setText(kUser);
        dlg.control<forms::TextBox>("txtPassword").setText(kPassword);
      })
      .clickOn("cmdOK")
      .answerMessageBox(sys::mb::OK);
  EXPECT_EQ(startEditor("zudviewer-test", files_.path), nullptr);
  user.expectDone();
  ASSERT_EQ(messageBoxes().size(), 1u);
  EXPECT_EQ(messageBoxes()[0].text.substr(0, 32), "Cannot find any batch classes wi");
  for (forms::Form* f : forms::loadedForms()) ADD_FAILURE() << "still loaded: " << f->typeName();
}

}  // namespace
}  // namespace zudviewer::testing
