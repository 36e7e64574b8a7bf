// The system-font fix on a form with controls that have a font and some that have none.
#include "Common/QORLIB/clsQORInternational.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/Line.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/Timer.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {
namespace {

// Runs the font fix on a form that holds a label, a text box, a line and a timer, with screen
// metrics that let each test choose the system's font face. The fixture installs its metrics for
// the duration of a test, builds the form, and calls the fix by name as a late-bound client does.
// The tests then read the font names back from the form and its controls.
class FontsCorrectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The metrics in use until now are kept so that TearDown can put them back before the metrics
    // object of this fixture is destroyed.
    previous = forms::setScreenMetrics(&metrics);
    // The plain pointers refer to controls that live in the form, so they are good for as long as
    // form is held.
    label = &form->add<forms::Label>("lblA");
    text = &form->add<forms::TextBox>("txtB");
    // The line and the timer are the controls without a font; the fix has to pass over them
    // without an error.
    form->add<forms::Line>("linC");
    form->add<forms::Timer>("tmrD");
  }
  void TearDown() override { forms::setScreenMetrics(previous); }

  // Calls the fix late-bound, the form passed by reference as clients do.
  void fontsCorrect(rt::Variant target) {
    rt::callMethod(international.get(), "QORFontsCorrect", {rt::Variant::byRef(target)});
  }

  forms::FixedScreenMetrics metrics;
  forms::ScreenMetrics* previous = nullptr;
  rt::Ref<rt::Object> international = rt::GlobalObject(kProgIdQORInternational);
  rt::Ref<forms::Form> form = rt::make<forms::Form>();
  forms::Label* label = nullptr;
  forms::TextBox* text = nullptr;
};

TEST_F(FontsCorrectTest, AnotherSystemFaceGoesToTheFormAndEveryControlWithAFont) {
  metrics.fontName = "DejaVu Sans";
  fontsCorrect(rt::Variant(form));
  EXPECT_EQ(form->font().Name, "DejaVu Sans");
  EXPECT_EQ(label->font().Name, "DejaVu Sans");
  EXPECT_EQ(text->font().Name, "DejaVu Sans");
}

TEST_F(FontsCorrectTest, TheDesignedFaceChangesNothing) {
  // Courier acts as a marker: had the fix run over the controls, the label would no longer have
  // it.
  label->font().Name = "Courier";
  fontsCorrect(rt::Variant(form));  // the default metrics report the designed face
  EXPECT_EQ(label->font().Name, "Courier");
  EXPECT_EQ(form->font().Name, forms::kDesignFontName);
}

TEST_F(FontsCorrectTest, AFaceNameIsCutToItsBuffer) {
  // Of a name of 100 characters the first 79 arrive, and the cut raises no error.
  metrics.fontName = std::string(100, 'F');
  fontsCorrect(rt::Variant(form));
  EXPECT_EQ(form->font().Name, std::string(79, 'F'));
}

TEST_F(FontsCorrectTest, AnObjectThatIsNoFormIsATypeErrorAndChangesNothing) {
  metrics.fontName = "DejaVu Sans";
  // Three kinds of wrong argument are tried: a control, an object of another class and a plain
  // string.
  for (rt::Variant notAForm : {rt::Variant(rt::Ref<rt::Object>(label)),
                               rt::Variant(rt::Ref<rt::Object>(rt::make<rt::Collection>())), rt::Variant("x")}) {
    try {
      fontsCorrect(notAForm);
      FAIL();
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), rt::err::TypeMismatch);
    }
  }
  // The metrics report another face, so a label still in the designed face shows that the refused
  // calls changed nothing.
  EXPECT_EQ(label->font().Name, forms::kDesignFontName);
}

}  // namespace
}  // namespace qorlib
