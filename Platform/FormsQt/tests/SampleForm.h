// A small form for the view's tests: a text box, a check box, a combo box, a list
// box and OK (default) and Cancel (cancel) buttons, in that tab order.
#pragma once

#include <QWidget>

#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/ListBox.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/FormsQt/View.h"

namespace formsqt::test {

class SampleForm : public forms::Form {
 public:
  SampleForm()
      : txtName(add<forms::TextBox>("txtName")),
        chkSave(add<forms::CheckBox>("chkSave")),
        cboKind(add<forms::ComboBox>("cboKind")),
        lstItems(add<forms::ListBox>("lstItems")),
        cmdOK(add<forms::CommandButton>("cmdOK")),
        cmdCancel(add<forms::CommandButton>("cmdCancel")) {
    setCaption("Sample");
    Move(0, 0, 4800, 3600);
    txtName.Move(120, 120, 3000, 315);
    chkSave.Move(120, 540, 3000, 255);
    chkSave.setCaption("Save");
    cboKind.Move(120, 900, 3000, 315);
    cboKind.setStyle(forms::comboStyle::DropDownList);
    for (const char* k : {"PDF", "TIFF", "JPEG"}) cboKind.AddItem(k);
    lstItems.Move(120, 1320, 3000, 900);
    for (const char* k : {"one", "two", "three"}) lstItems.AddItem(k);
    cmdOK.Move(120, 2400, 1215, 375);
    cmdOK.setCaption("OK");
    cmdOK.setDefault(true);
    cmdCancel.Move(1440, 2400, 1215, 375);
    cmdCancel.setCaption("Cancel");
    cmdCancel.setCancel(true);
  }
  forms::TextBox& txtName;
  forms::CheckBox& chkSave;
  forms::ComboBox& cboKind;
  forms::ListBox& lstItems;
  forms::CommandButton& cmdOK;
  forms::CommandButton& cmdCancel;
};

template <class W>
W* widget(forms::Control& c) {
  return dynamic_cast<W*>(formsqt::widgetOf(c));
}

}  // namespace formsqt::test
