// The screen: its metrics (a replaceable service: the view reports the real
// display, tests install fixed values) and the thread's Screen object with the
// application-wide mouse pointer and the active form and control.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Forms/WindowFrame.h"
#include "Platform/Runtime/Object.h"

namespace forms {

class Form;
class Control;

class ScreenMetrics {
 public:
  virtual ~ScreenMetrics() = default;
  virtual int32_t twipsPerPixelX() const = 0;
  virtual int32_t twipsPerPixelY() const = 0;
  // The size of the screen in twips.
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  // The face name of the system's default interface font.
  virtual std::string interfaceFontName() const = 0;
  // The height of a window's caption bar, in pixels (what the window system draws
  // above a form's client area; forms that size themselves round it add it).
  virtual int32_t captionHeight() const { return kCaptionBarPx; }
  // The height of a form's menu bar, in pixels (the view reports the bar it draws).
  virtual int32_t menuBarHeight() const { return kMenuBarPx; }
};

// Metrics given as values: the default (1024 x 768 pixels at 96 dpi, with the face
// the forms are designed with) and what tests install.
class FixedScreenMetrics : public ScreenMetrics {
 public:
  int32_t pixelsX = 1024, pixelsY = 768, twipsPerPixel = 15;
  int32_t captionPixels = kCaptionBarPx;
  int32_t menuBarPixels = kMenuBarPx;
  std::string fontName;  // empty: the design face

  int32_t twipsPerPixelX() const override { return twipsPerPixel; }
  int32_t twipsPerPixelY() const override { return twipsPerPixel; }
  int32_t width() const override { return pixelsX * twipsPerPixel; }
  int32_t height() const override { return pixelsY * twipsPerPixel; }
  std::string interfaceFontName() const override;
  int32_t captionHeight() const override { return captionPixels; }
  int32_t menuBarHeight() const override { return menuBarPixels; }
};

ScreenMetrics& screenMetrics();
ScreenMetrics* setScreenMetrics(ScreenMetrics* metrics);

// The runtime's Screen object (one per thread, answering late-bound calls too).
class Screen : public rt::Object {
 public:
  std::string typeName() const override { return "Screen"; }
  // The pointer shown over every window of the application (0 lets each control
  // show its own).
  int16_t MousePointer() const { return mousePointer_; }
  void setMousePointer(int16_t pointer) { mousePointer_ = pointer; }
  Form* ActiveForm() const;
  Control* ActiveControl() const;
  int32_t TwipsPerPixelX() const { return screenMetrics().twipsPerPixelX(); }
  int32_t TwipsPerPixelY() const { return screenMetrics().twipsPerPixelY(); }
  int32_t Width() const { return screenMetrics().width(); }
  int32_t Height() const { return screenMetrics().height(); }

  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 private:
  int16_t mousePointer_ = 0;
};

Screen& screen();

}  // namespace forms
