// A window program in miniature: it starts the view and shows nothing more. Run
// without a display, it must say so and end with exit code 2.
#include "Platform/FormsQt/View.h"

int main(int argc, char** argv) {
  formsqt::startView(argc, argv);
  return 0;
}
