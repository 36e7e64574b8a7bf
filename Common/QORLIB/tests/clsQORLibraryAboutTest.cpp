// The about box of clsQORLibrary, shown to a scripted user who reads it and closes it.
#include <gtest/gtest.h>

#include <utility>

#include "Common/QORLIB/clsQORLibrary.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/Picture.h"
#include "Platform/Forms/PictureBox.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {
namespace {

// Opens the about box with a scripted user who copies its texts and icon into a Seen record and
// then clicks OK. The user's steps are queued before the box is opened, because the call returns
// only once the box is closed. The tests then compare the record with the arguments they passed,
// and also check that no form stays loaded, after normal use and after an error.
struct Seen {
  std::string caption, title, version, disclaimer;
  bool iconShown = false;
  rt::Ref<rt::Object> icon;
};

class AboutBoxTest : public ::testing::Test {
 protected:
  // Queues a look at the box and a click on OK.
  void readAndClose() {
    // The look has to be queued ahead of the click, as the controls can be read only while the box
    // is open.
    user.inModal([this](forms::Form& f) {
      seen.caption = f.Caption();
      seen.title = f.control<forms::Label>("lblTitle").Caption();
      seen.version = f.control<forms::Label>("lblVersion").Caption();
      seen.disclaimer = f.control<forms::Label>("lblDisclaimer").Caption();
      auto& pic = f.control<forms::PictureBox>("picIcon");
      seen.iconShown = pic.Visible();
      seen.icon = pic.Picture();
    });
    user.clickOn("cmdOK");
  }

  forms::ScriptedUser user;
  rt::Ref<_clsQORLibrary> library = rt::queryInterface<_clsQORLibrary>(rt::GlobalObject(kProgIdQORLibrary));
  Seen seen;
};

TEST_F(AboutBoxTest, VersionLineFromTheNumericValuesOfTheTexts) {
  // The minor number is split at its last two digits: "1234" gives 12.34, "102" gives 01.02 and
  // "7" gives 00.07. A text counts by its leading number, so "12abc" is 12 and "no number" is 0.
  struct Case {
    const char *major, *minor, *revision, *line;
  } cases[] = {
      {"5", "0", "3", "Version 5.00.00 #3"},
      {"5", "1234", "3", "Version 5.12.34 #3"},
      {"5", "102", "3", "Version 5.01.02 #3"},
      {"5", "150", "3", "Version 5.01.50 #3"},  // 1.5 cut down to 1, not rounded
      {"5", "199", "32767", "Version 5.01.99 #32767"},
      {"no number", "7", "12abc", "Version 0.00.07 #12"},
  };
  for (const Case& c : cases) {
    // Each box uses up one look and one click, so the steps are queued anew for every case.
    readAndClose();
    library->QORAboutBox(nullptr, "A", c.major, c.minor, c.revision, "2026 The Makers");
    EXPECT_EQ(seen.version, c.line) << c.major << " " << c.minor;
  }
  EXPECT_EQ(seen.caption, "About A");
  EXPECT_EQ(seen.title, "A");
  EXPECT_EQ(seen.disclaimer, "Copyright (c) 2026 The Makers");
  EXPECT_TRUE(forms::loadedForms().empty());  // each box is unloaded after use
  user.expectDone();
}

TEST_F(AboutBoxTest, TheIconBoxIsHiddenWithoutAPicture) {
  readAndClose();
  library->QORAboutBox(nullptr, "T", "1", "0", "0", "");
  EXPECT_FALSE(seen.iconShown);

  auto icon = rt::make<forms::Picture>(forms::pictureType::Icon, 480, 480);
  readAndClose();
  rt::callMethod(library.get(), "QORAboutBox",
                 {rt::Variant(icon), rt::Variant("T"), rt::Variant("1"), rt::Variant("0"), rt::Variant("0"),
                  rt::Variant("")});
  EXPECT_TRUE(seen.iconShown);
  // The box must show the very picture object passed in, not a copy.
  EXPECT_EQ(seen.icon.get(), icon.get());
}

TEST_F(AboutBoxTest, AVersionThatOverflowsReachesTheCallerAndLeavesNoFormLoaded) {
  // The major and the revision number are 16-bit numbers.
  for (const auto& [major, revision] : {std::pair{"40000", "0"}, std::pair{"1", "32768"}}) {
    // The largest 16-bit number is 32767, so 32768 is the first to fail. No user steps are queued,
    // since the error must come before a box is shown.
    try {
      library->QORAboutBox(nullptr, "T", major, "0", revision, "");
      ADD_FAILURE() << major << " #" << revision << " raised nothing";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), 6) << major << " #" << revision;
    }
  }
  EXPECT_TRUE(forms::loadedForms().empty());
  EXPECT_TRUE(user.requests().empty());  // nothing was shown
}

}  // namespace
}  // namespace qorlib
