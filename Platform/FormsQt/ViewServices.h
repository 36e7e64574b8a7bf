// The services of the forms model answered through real windows: modal loops,
// pop-up menus, the folder dialog, message and input boxes (the model's own forms,
// shown by the view), the real screen's metrics and the desktop's clipboard.
#pragma once

#include "Platform/Forms/Clipboard.h"
#include "Platform/Forms/FolderDialog.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/MessageBoxForm.h"
#include "Platform/Forms/ModalDriver.h"
#include <QPoint>
#include <optional>
#include "Platform/FormsQt/Metrics.h"

namespace formsqt {

class ViewSession;

// The desktop's clipboard (what other programs copy and paste), as text.
class QtClipboard : public forms::Clipboard {
 public:
  std::string text() const override;
  void setText(const std::string& text) override;
};

class ViewServices : public forms::ModalDriver, public forms::PopupMenuService, public forms::FolderDialogService {
 public:
  explicit ViewServices(ViewSession& session);
  ~ViewServices() override;
  ViewServices(const ViewServices&) = delete;
  ViewServices& operator=(const ViewServices&) = delete;

  // A modal window stays up while the thread's queue, the model's timers and the
  // window events keep running; it returns once the model has ended the window.
  void runModal(forms::Form& form, const std::function<bool()>& ended) override;
  // A pop-up menu at the mouse (or, by chooseAt, at a point of the form); the thread's
  // queue and timers keep running while it is open.
  forms::Menu* choose(forms::Form& form, forms::Menu& menu, int16_t flags, forms::Menu* defaultItem) override;
  forms::Menu* chooseAt(forms::Form& form, forms::Menu& menu, int16_t flags, forms::Menu* defaultItem, float x,
                        float y) override;
  rt::Ref<rt::Object> browseForFolderObject(const forms::FolderRequest& request) override;
  std::optional<std::string> browseForFolderPath(const forms::FolderRequest& request) override;

 private:
  std::optional<std::string> browse(const forms::FolderRequest& request);
  forms::Menu* popup(forms::Form& form, forms::Menu& menu, forms::Menu* defaultItem, std::optional<QPoint> at);

  ViewSession& session_;
  QtScreenMetrics metrics_;
  QtClipboard clipboard_;
  forms::FormDialogs dialogs_;
  forms::ModalDriver* previousDriver_;
  forms::PopupMenuService* previousPopups_;
  forms::FolderDialogService* previousFolders_;
  forms::ScreenMetrics* previousMetrics_;
  forms::Clipboard* previousClipboard_;
  sys::DialogService* previousDialogs_;
};

// Waits, with the thread's queue, the model's timers and the windows running, until
// `ended` holds.
void pumpUntil(const std::function<bool()>& ended);

}  // namespace formsqt
