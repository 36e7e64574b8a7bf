// The main of the view's real-input tests: an X server of their own, Qt on it.
#include "Platform/FormsQt/tests/RealInput.h"

int main(int argc, char** argv) { return formsqt::test::realInputMain(argc, argv); }
