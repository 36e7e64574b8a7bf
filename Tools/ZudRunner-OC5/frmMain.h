// The runner's main window: one batch tree control (PelundraTest) filling it, the
// File and Help menus, the hidden file list through which the wrapper lists the
// sample files, the splash screen while the tree reads the database, the closing
// question, and the control's settings read at start and saved at the end.
#pragma once

#include <functional>
#include <string>

#include "Platform/Forms/FileListBox.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Menu.h"
#include "Tools/ZudRunner-OC5/QORBatchViewer.h"
#include "Tools/ZudRunner-OC5/frmSplash.h"

namespace zud {

class frmMain : public forms::Form {
 public:
  // `app` names the program in the settings store (its executable's name);
  // `wrapperSource` gives the tree its logged-in wrapper when it is shown.
  frmMain(std::string app, std::function<rt::Ref<clsOrvaneWrapper>()> wrapperSource);
  ~frmMain() override;
  std::string typeName() const override { return "frmMain"; }

  frmSplash& splash() { return *splash_; }
  // Runs when the program ends (QuitProgram): by default every window is hidden,
  // which ends the program's window loop.
  std::function<void()> endProgram;
  bool ended() const { return ended_; }

  QORBatchViewer& PelundraTest;
  forms::FileListBox& File;
  forms::Menu& mnuFile;
  forms::Menu& mnuFileRefresh;
  forms::Menu& mnuFileExit;
  forms::Menu& mnuHelp;
  forms::Menu& mnuHelpAbout;

 private:
  void formLoad();
  void formActivate();
  void queryUnload(int16_t& cancel, int16_t mode);
  void QuitProgram();
  // Each event procedure catches its own failure and shows it here.
  template <class F>
  void guarded(F&& procedure);

  std::string app_;
  rt::Ref<frmSplash> splash_;
  bool ended_ = false;
  bool ending_ = false;  // the message that ends the program is showing
};

}  // namespace zud
