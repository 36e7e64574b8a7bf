// Change notifications for a view of the model. A view (the Qt windows) keeps one
// observer here and brings a control's widget in line as soon as code changes what
// it shows (text, value, selection, place, visibility), before the control's event
// runs; everything else a view re-reads whenever the thread pumps. Without an
// observer the notifications cost a null check, so the model stays headless.
#pragma once

namespace forms {

class Control;

class ModelObserver {
 public:
  virtual ~ModelObserver() = default;
  // A shown property of the control (or form) changed. Runs on the thread that
  // changed it; an observer serving another thread ignores it.
  virtual void controlChanged(Control& control) = 0;
};

// Installs the observer (null removes it) and returns the previous one.
ModelObserver* setModelObserver(ModelObserver* observer);
void notifyChanged(Control& control);

}  // namespace forms
