// The pixels of a model picture: the image file it came from, or for a picture
// without a readable file, the platform's standard icon of its kind.
#pragma once

#include <QPixmap>

#include "Platform/Runtime/Object.h"

class QWidget;

namespace formsqt {

// The picture's pixels; a null pixmap for no picture. Sizes of the model are in twips.
QPixmap pixmapOf(rt::Object* picture, const QWidget* context);

}  // namespace formsqt
