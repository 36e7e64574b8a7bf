// The sample setup form in real widgets (offscreen): the version-3 panel checks its
// workgroup hub only when engine 3 is the one chosen, as the form opens or when the
// person chooses it; a setup for engine 2 opens without a word about the hub.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "Platform/FormsQt/View.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Samples/PdfReleaseScript/frmSamplePdfSetup.h"

namespace samplepdf {
namespace {

class SampleSetupViewTest : public ::testing::Test {
 protected:
  SampleSetupViewTest() {
    // Every message box that comes up is read and answered with Enter.
    QObject::connect(&person_, &QTimer::timeout, [this] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box || box == answered_ || !box->isVisible()) return;
      answered_ = box;
      QString text;
      for (auto* l : box->findChildren<QLabel*>()) text += l->text();
      said_.push_back(text.toStdString());
      // Closing, the changes are not saved.
      if (closing_) return QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
      QTest::keyClick(box, Qt::Key_Return);
    });
    person_.start(0);
  }
  ~SampleSetupViewTest() override {
    closing_ = true;
    forms::Unload(*form_);
    person_.stop();
  }
  // Opens the form on a setup without a hub whose PDF release uses `engine`.
  void open(const std::string& engine) {
    setup_ = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
    setup_->CustomProperties()->Add("Drumeth Version", engine);
    setup_->CustomProperties()->Add("PDF Enabled", "True");
    form_->Load(*setup_);
    form_->Show();
    formsqt::syncWindows();
  }

  formsqt::View view_;
  QTimer person_;
  QPointer<QWidget> answered_;
  bool closing_ = false;
  std::vector<std::string> said_;  // the texts of the message boxes, in order
  rt::Ref<orvane::ReleaseSetupData> setup_;
  rt::Ref<frmSamplePdfSetup> form_ = rt::make<frmSamplePdfSetup>();
};

TEST_F(SampleSetupViewTest, EngineTwoOpensWithoutAWordAboutTheHubUntilTheHubIsChosen) {
  open("2");
  EXPECT_TRUE(said_.empty()) << said_.front();
  EXPECT_TRUE(form_->optLocal.Value());

  auto* hub = qobject_cast<QRadioButton*>(formsqt::widgetOf(form_->optHub));
  ASSERT_NE(hub, nullptr);
  QTest::mouseClick(hub, Qt::LeftButton);
  EXPECT_TRUE(form_->optHub.Value());
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_NE(said_[0].find("hub"), std::string::npos) << said_[0];
}

TEST_F(SampleSetupViewTest, EngineThreeSaysAtOnceThatTheHubIsMissing) {
  open("3");
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_NE(said_[0].find("hub"), std::string::npos) << said_[0];
  EXPECT_TRUE(form_->optHub.Value());
}

}  // namespace
}  // namespace samplepdf
