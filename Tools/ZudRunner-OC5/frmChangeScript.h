// The pick-release-script dialog: the names of the installed release scripts in an
// editable drop-down list; returns the chosen or typed name. One shared instance per
// thread (instance()), kept loaded between uses.
#pragma once

#include <string>

#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Runtime/Collection.h"

namespace zud {

class frmChangeScript : public forms::Form {
 public:
  frmChangeScript();
  std::string typeName() const override { return "frmChangeScript"; }
  static frmChangeScript& instance();

  // Lists the entries of colList (as text, in order), shows ReleaseScriptName first
  // when it is set, and shows the dialog modally. On OK ReleaseScriptName takes the
  // combo box's text unchanged and True is returned; otherwise it stays.
  bool ShowForm(const rt::Ref<rt::Collection>& colList);

  std::string ReleaseScriptName;

  forms::CommandButton& cmdOk;
  forms::CommandButton& cmdCancel;
  forms::Label& lblNameOfScriptToUse;
  forms::ComboBox& cmbReleaseScriptName;

 private:
  // The error box: the procedure's name, " : " and the error's number and text.
  static void showProcedureError(const std::string& procedure, const rt::Error& e);
  bool ok_ = false;
};

}  // namespace zud
