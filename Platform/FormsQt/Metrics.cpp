#include "Platform/FormsQt/Metrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace formsqt {
namespace {

int toPx(int32_t twips, int32_t perPixel) {
  if (perPixel <= 0) perPixel = 15;
  return static_cast<int>(std::lround(static_cast<double>(twips) / perPixel));
}

QScreen* primary() { return QGuiApplication::primaryScreen(); }

}  // namespace

int pxX(int32_t twips) { return toPx(twips, forms::screenMetrics().twipsPerPixelX()); }
int pxY(int32_t twips) { return toPx(twips, forms::screenMetrics().twipsPerPixelY()); }
int32_t twipsX(int px) { return px * forms::screenMetrics().twipsPerPixelX(); }
int32_t twipsY(int px) { return px * forms::screenMetrics().twipsPerPixelY(); }

QRect pxRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return QRect(pxX(left), pxY(top), pxX(width), pxY(height));
}

QColor qtColor(forms::OleColor color) {
  if (!forms::isSystemColor(color)) {
    auto c = static_cast<uint32_t>(color);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
  }
  QPalette p = QApplication::palette();
  switch (static_cast<int32_t>(static_cast<uint32_t>(color) & 0xFFu)) {
    case 0: return p.color(QPalette::Mid);                 // scroll bars
    case 1: return p.color(QPalette::Dark);                // desktop
    case 2: return p.color(QPalette::Highlight);           // active title bar
    case 3: return p.color(QPalette::Mid);                 // inactive title bar
    case 4: return p.color(QPalette::Window);              // menu bar
    case 5: return p.color(QPalette::Base);                // window background
    case 6: return p.color(QPalette::Shadow);              // window frame
    case 7: return p.color(QPalette::WindowText);          // menu text
    case 8: return p.color(QPalette::Text);                // window text
    case 9: return p.color(QPalette::HighlightedText);     // title bar text
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);             // button face
    case 16: return p.color(QPalette::Dark);               // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text);
    case 18: return p.color(QPalette::ButtonText);
    case 20: return p.color(QPalette::Light);              // button highlight
    case 24: return p.color(QPalette::ToolTipBase);
    default: return p.color(QPalette::Window);
  }
}

namespace {
// The bitmap faces the forms are designed with run narrower than the scalable faces
// that stand in for them; their texts are narrowed to fit the designed widths.
constexpr const char* kDialogFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2"};
constexpr int kDialogFaceStretch = 90;
}  // namespace

void installFontSubstitutions() {
  const QStringList sans{"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"};
  for (const char* face : kDialogFaces) QFont::insertSubstitutions(face, sans);
  for (const char* face : {"Tahoma", "Arial", "Helvetica", "Segoe UI"}) QFont::insertSubstitutions(face, sans);
  QFont::insertSubstitutions("Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"});
  QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "Tinos", "DejaVu Serif"});
}

namespace {

const QColor kGrayText(0x6D, 0x6D, 0x6D);  // the platform's grey text colour

// The contrast of two colours as the accessibility guidelines measure it (1 to 21).
double contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

void installDisabledLook() {
  QPalette p = QApplication::palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, kGrayText);
  }
  QApplication::setPalette(p);
}

QColor disabledTextOn(const QColor& back, const QColor& fore) {
  // The grey reads on the light faces and window backgrounds; on a dark or saturated
  // one (a highlighted row) it would vanish, so there the control's own text colour
  // is shown a fifth of the way toward its background.
  constexpr double kReadable = 2.5;
  if (contrast(kGrayText, back) >= kReadable) return kGrayText;
  auto mix = [](double f, double b) { return 0.8 * f + 0.2 * b; };
  return QColor::fromRgbF(static_cast<float>(mix(fore.redF(), back.redF())),
                          static_cast<float>(mix(fore.greenF(), back.greenF())),
                          static_cast<float>(mix(fore.blueF(), back.blueF())));
}

QFont qtFont(const forms::Font& font) {
  QFont f(qtText(font.Name));
  f.setPointSizeF(font.Size > 0 ? font.Size : 8.25);
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  for (const char* face : kDialogFaces) {
    if (QString::compare(qtText(font.Name), face, Qt::CaseInsensitive) == 0) f.setStretch(kDialogFaceStretch);
  }
  return f;
}

QString qtText(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::string modelText(const QString& text) { return text.toUtf8().toStdString(); }

int32_t QtScreenMetrics::twipsPerPixelX() const {
  QScreen* s = primary();
  double dpi = s ? s->logicalDotsPerInchX() : 96.0;
  return dpi > 0 ? static_cast<int32_t>(std::lround(1440.0 / dpi)) : 15;
}

int32_t QtScreenMetrics::twipsPerPixelY() const {
  QScreen* s = primary();
  double dpi = s ? s->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? static_cast<int32_t>(std::lround(1440.0 / dpi)) : 15;
}

int32_t QtScreenMetrics::width() const {
  QScreen* s = primary();
  return (s ? s->geometry().width() : 1024) * twipsPerPixelX();
}

int32_t QtScreenMetrics::height() const {
  QScreen* s = primary();
  return (s ? s->geometry().height() : 768) * twipsPerPixelY();
}

std::string QtScreenMetrics::interfaceFontName() const { return forms::kDesignFontName; }

int32_t QtScreenMetrics::menuBarHeight() const {
  static const int32_t height = [] {
    QMenuBar bar;
    bar.addMenu(QStringLiteral("&File"));
    return static_cast<int32_t>(bar.sizeHint().height());
  }();
  return height;
}

}  // namespace formsqt
