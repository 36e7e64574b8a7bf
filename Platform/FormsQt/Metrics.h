// How the model's units become Qt's: twips to pixels through the screen metrics,
// OLE colours to the palette, the model's fonts to installed faces, and the real
// screen's metrics for the model.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <string>

#include "Platform/Forms/Color.h"
#include "Platform/Forms/Font.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Forms/WindowFrame.h"

namespace formsqt {

// Twips to device-independent pixels (and back), by the installed screen metrics.
int pxX(int32_t twips);
int pxY(int32_t twips);
int32_t twipsX(int px);
int32_t twipsY(int px);
QRect pxRect(int32_t left, int32_t top, int32_t width, int32_t height);


// An OLE colour as Qt's: system colours through the application palette.
QColor qtColor(forms::OleColor color);
QFont qtFont(const forms::Font& font);
// Maps the faces the forms are designed with to installed ones (once, at start).
void installFontSubstitutions();
// The application's palette with the platform's disabled look: the texts of disabled
// controls in its grey text colour, readable on every face and window background.
void installDisabledLook();
// The text colour of a disabled control on its own back colour: the platform's grey,
// or where that would not read on the back, the control's text colour dimmed.
QColor disabledTextOn(const QColor& back, const QColor& fore);
QString qtText(const std::string& utf8);
std::string modelText(const QString& text);

// The real screen for the model: twips per pixel from its dots per inch, its size.
class QtScreenMetrics : public forms::ScreenMetrics {
 public:
  int32_t twipsPerPixelX() const override;
  int32_t twipsPerPixelY() const override;
  int32_t width() const override;
  int32_t height() const override;
  std::string interfaceFontName() const override;
  // The menu bar a form's window shows, one row in the interface font.
  int32_t menuBarHeight() const override;
};

}  // namespace formsqt
