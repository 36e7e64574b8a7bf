// The import-settings dialog: the folder of sample files, the number of documents
// and of images per document of a new sample batch, and whether the batch goes
// straight to the release queue. One shared instance per thread (instance()): the
// caller fills the public variables, calls ShowForm and reads them back; OK and
// Cancel only hide the dialog, so the values stay from one use to the next.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/TextBox.h"

namespace zud {

class frmImport : public forms::Form {
 public:
  frmImport();
  std::string typeName() const override { return "frmImport"; }
  static frmImport& instance();

  // Fills the fields, shows the dialog modally and returns whether the person
  // confirmed with OK; only then are the variables changed.
  bool ShowForm();

  // ---- Public variables ----
  std::string ImagePath;
  int16_t DocumentCount = 1;
  int16_t ImageCount = 6;
  bool AutoMove = true;

  forms::CommandButton& cmdOk;
  forms::CommandButton& cmdCancel;
  forms::Label& lblNumImages;
  forms::TextBox& txtImageCount;
  forms::Label& lblNumDocs;
  forms::TextBox& txtDocCount;
  forms::Label& lblImageDir;
  forms::TextBox& txtImagesPath;
  forms::CheckBox& chkAutoMove;
  forms::CommandButton& cmdImport;

 private:
  void loadCaptions();
  void okClicked();
  // Refuses a count below 1 or above 32767 with the box and the focus on the field.
  bool countAccepted(forms::TextBox& box);
  void browse();
  bool ok_ = false;
};

}  // namespace zud
