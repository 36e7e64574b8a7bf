// One control's widget: it shows the model's state (sync, model to widget) and hands
// a person's action back to the model as that action (act, widget to model).
//
// A sync runs with the window's guard up, so that the widget's own signals of a
// change made by code never come back to the model as a person's action: the
// model raises its event once, for the change itself.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "Platform/Forms/Control.h"

namespace formsqt {

class FormWindow;

class ControlView {
 public:
  ControlView(FormWindow& window, forms::Control& control);
  virtual ~ControlView();
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  forms::Control& control() const { return *control_; }
  QWidget* widget() const { return widget_; }
  // The widget that holds a contained control's widget (the view's own for most containers).
  virtual QWidget* childArea(const forms::Control&) { return widget_; }
  // The widget that takes the keyboard focus for the control.
  virtual QWidget* focusWidget() const { return widget_; }

  // Whether a person's presses and releases on the widget reach the model as the
  // control's mouse events and focus (ViewSession does it for every kind whose view
  // does not report whole clicks of its own, as the tree view does for its nodes).
  virtual bool routesMouse() const { return true; }

  // After the model took a key while the control had the focus: kinds that open
  // something of their own by key (a combo box's list) do it here.
  virtual void keyTaken(int /*keyCode*/, int /*shiftState*/) {}

  // Brings the widget in line with the model (place, size, visibility, enabled,
  // font, colours, pointer, then what the kind shows).
  void sync();

  // The view of a widget (or of one inside it), null for widgets of no control.
  static ControlView* of(QObject* object);

 protected:
  // Takes the widget for this view (created with its parent).
  void setWidget(QWidget* widget);
  virtual void syncGeometry();
  virtual void syncKind() {}
  // Whether the background and text colours are applied (kinds that draw their own skip it).
  virtual bool usesColors() const { return true; }
  // For kinds without a click of their own (labels, pictures, frames): a left press
  // and release on the widget are the person's click.
  void routeMouseClicks();
  // Whether the widget's signals are a person's (false while the view syncs).
  bool fromPerson() const;
  // Runs a person's action on the model, then brings every window in line; a
  // failure of the model's handlers is shown to the person, never thrown into Qt.
  void act(const std::function<void()>& action);

  FormWindow& window_;

 private:
  rt::Ref<forms::Control> control_;
  QPointer<QWidget> widget_;
};

// Makes the view of a control of any kind, its widget a child of `parent`.
std::unique_ptr<ControlView> makeControlView(FormWindow& window, forms::Control& control, QWidget* parent);

// The makers of each family of kinds (one file each); null when the kind is not theirs.
std::unique_ptr<ControlView> makeButtonView(FormWindow& window, forms::Control& control, QWidget* parent);
std::unique_ptr<ControlView> makeTextView(FormWindow& window, forms::Control& control, QWidget* parent);
std::unique_ptr<ControlView> makeListView(FormWindow& window, forms::Control& control, QWidget* parent);
std::unique_ptr<ControlView> makeGraphicView(FormWindow& window, forms::Control& control, QWidget* parent);
std::unique_ptr<ControlView> makeContainerView(FormWindow& window, forms::Control& control, QWidget* parent);

// The caption of a control with its access-key marker kept for Qt ("&OK"), and
// without it for widgets that show text plainly.
QString accessCaption(const std::string& caption);
QString plainCaption(const std::string& caption);

}  // namespace formsqt
