/*
 * Turns a model picture into pixels by trying its own file first, then falling back to a standard
 * icon of the widget style, picked by the picture's type and by words in its source name.
 */
#include "Platform/FormsQt/Pictures.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>
#include <QWidget>

#include "Platform/Forms/Picture.h"
#include "Platform/FormsQt/Metrics.h"

namespace formsqt {

QPixmap pixmapOf(rt::Object* object, const QWidget* context) {
  auto* picture = dynamic_cast<forms::Picture*>(object);
  if (!picture || picture->Type() == forms::pictureType::None) return {};
  QString source = qtText(picture->source());
  if (!source.isEmpty() && QFileInfo(source).isReadable()) {
    // A readable file that Qt cannot decode gives a null pixmap, and the icon below is used
    // instead.
    QPixmap p(source);
    if (!p.isNull()) return p;
  }
  // A zero size still gives a 16-pixel icon; 20 by 100 pixels asks for 20, and 200 by 100 for 48.
  int w = std::max(16, pxX(picture->Width()));
  int h = std::max(16, pxY(picture->Height()));
  // Small pictures (an image list's) are at most icon-sized.
  int side = std::min(std::min(w, h), 48);
  QStyle* style = context ? context->style() : QApplication::style();
  QStyle::StandardPixmap kind =
      picture->Type() == forms::pictureType::Icon ? QStyle::SP_ComputerIcon : QStyle::SP_FileIcon;
  // Pictures named by kind: the message box's icons, folders.
  static const std::pair<const char*, QStyle::StandardPixmap> named[] = {
      {"critical", QStyle::SP_MessageBoxCritical}, {"question", QStyle::SP_MessageBoxQuestion},
      {"exclamation", QStyle::SP_MessageBoxWarning}, {"information", QStyle::SP_MessageBoxInformation},
      {"folder", QStyle::SP_DirIcon}, {"batch", QStyle::SP_DirIcon}};
  // The last match wins: a source with both "question" and "folder" gets the folder icon.
  for (auto [name, pixmap] : named) {
    if (source.contains(name, Qt::CaseInsensitive)) kind = pixmap;
  }
  return style->standardIcon(kind).pixmap(side, side);
}

}  // namespace formsqt
