// The folder-levels control with a chain of three levels, on a host form.
#include "Common/QORFolder/QORFolder.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/FormsQt/Screenshot.h"
#include "Platform/Runtime/ClassRegistry.h"

// The screenshot view is started before the first form is made, and the form is unloaded before
// main returns.
int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  auto form = rt::make<forms::Form>();
  form->setCaption("Folder Levels");
  form->Move(0, 0, 6800, 2500);
  auto& label = form->add<forms::Label>("lblLevels");
  label.Move(120, 120, 6000, 255);
  label.setCaption("Release the documents into these nested folders:");
  forms::UserControl& control =
      forms::siteUserControl(*form, rt::CreateObject(qorfolder::kProgIdQORFolder), "QORFolder1");
  control.Move(120, 480, 6285, 1500);
  form->Show();
  auto folder = rt::queryInterface<qorfolder::_QORFolder>(rt::Ref<rt::Object>(&control));
  // The levels are added once the form is shown, when the tree can take the focus. Three stay
  // below the initial MaxCount of 10, so no result is checked.
  for (int i = 0; i < 3; ++i) folder->Add();
  formsqt::saveScreenshot(*form, "QORFolder");
  forms::Unload(*form);
  return 0;
}
