// Picture boxes, images and lines: what the model holds of them drawn as it stands.
#include <QLabel>
#include <QFontMetrics>
#include <QPainter>
#include <vector>

#include "Platform/Forms/Image.h"
#include "Platform/Forms/Line.h"
#include "Platform/Forms/PictureBox.h"
#include "Platform/FormsQt/ControlView.h"
#include "Platform/FormsQt/Metrics.h"
#include "Platform/FormsQt/Pictures.h"

namespace formsqt {
namespace {

// A picture box: a sunken panel (that holds contained controls) with its picture at
// the top left; an image shows its picture, stretched when asked.
class PictureLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QPixmap picture;
  bool stretch = false;
  std::vector<forms::PictureBox::Drawing> drawings;  // a picture box's painted lines and text

 protected:
  void paintEvent(QPaintEvent* e) override {
    QLabel::paintEvent(e);
    QPainter p(this);
    QRect area = contentsRect();
    if (!picture.isNull()) {
      if (stretch) {
        p.drawPixmap(area, picture);
      } else {
        p.drawPixmap(area.topLeft(), picture);
      }
    }
    // Painted in the box's coordinates, which start inside its border.
    p.translate(area.topLeft());
    for (const auto& d : drawings) {
      p.setPen(qtColor(d.color));
      if (d.text.empty()) {
        p.drawLine(pxX(d.x1), pxY(d.y1), pxX(d.x2), pxY(d.y2));
      } else {
        QFontMetrics m(font());
        p.drawText(QPoint(pxX(d.x1), pxY(d.y1) + m.ascent()), qtText(d.text));
      }
    }
  }
};

class PictureBoxView : public ControlView {
 public:
  PictureBoxView(FormWindow& w, forms::PictureBox& c, QWidget* parent) : ControlView(w, c), box_(c) {
    auto* l = new PictureLabel(parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setLineWidth(2);
    setWidget(l);
    routeMouseClicks();
  }

 protected:
  void syncKind() override {
    auto* l = static_cast<PictureLabel*>(widget());
    int frame = box_.BorderStyle() == 0 ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken;
    if (l->frameStyle() != frame) l->setFrameStyle(frame);
    if (picture_ != box_.Picture().get()) {
      picture_ = box_.Picture().get();
      l->picture = pixmapOf(picture_, l);
      l->update();
    }
    if (l->drawings != box_.drawings()) {
      l->drawings = box_.drawings();
      l->update();
    }
  }

 private:
  forms::PictureBox& box_;
  rt::Object* picture_ = nullptr;
};

class ImageView : public ControlView {
 public:
  ImageView(FormWindow& w, forms::Image& c, QWidget* parent) : ControlView(w, c), image_(c) {
    auto* l = new PictureLabel(parent);
    l->setAttribute(Qt::WA_TranslucentBackground);
    setWidget(l);
    l->lower();
    routeMouseClicks();
  }

 protected:
  void syncKind() override {
    auto* l = static_cast<PictureLabel*>(widget());
    l->stretch = image_.Stretch();
    if (picture_ != image_.Picture().get()) {
      picture_ = image_.Picture().get();
      l->picture = pixmapOf(picture_, l);
    }
    l->update();
  }
  bool usesColors() const override { return false; }

 private:
  forms::Image& image_;
  rt::Object* picture_ = nullptr;
};

// A line covers the rectangle its two ends span and paints itself across it.
class LineWidget : public QWidget {
 public:
  using QWidget::QWidget;
  QPoint from, to;
  QColor color;
  int width = 1;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(color, width));
    p.drawLine(from, to);
  }
};

class LineView : public ControlView {
 public:
  LineView(FormWindow& w, forms::Line& c, QWidget* parent) : ControlView(w, c), line_(c) {
    auto* l = new LineWidget(parent);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    setWidget(l);
    l->lower();
  }

 protected:
  void syncGeometry() override {
    auto* l = static_cast<LineWidget*>(widget());
    QPoint a(pxX(line_.X1), pxY(line_.Y1)), b(pxX(line_.X2), pxY(line_.Y2));
    int pen = std::max<int>(1, line_.BorderWidth);
    QRect r = QRect(a, b).normalized().adjusted(0, 0, pen, pen);
    l->setGeometry(r);
    l->from = a - r.topLeft();
    l->to = b - r.topLeft();
    l->color = qtColor(line_.BorderColor);
    l->width = pen;
    l->update();
  }
  bool usesColors() const override { return false; }

 private:
  forms::Line& line_;
};

}  // namespace

std::unique_ptr<ControlView> makeGraphicView(FormWindow& window, forms::Control& control, QWidget* parent) {
  if (auto* p = dynamic_cast<forms::PictureBox*>(&control)) return std::make_unique<PictureBoxView>(window, *p, parent);
  if (auto* i = dynamic_cast<forms::Image*>(&control)) return std::make_unique<ImageView>(window, *i, parent);
  if (auto* l = dynamic_cast<forms::Line*>(&control)) return std::make_unique<LineView>(window, *l, parent);
  return nullptr;
}

}  // namespace formsqt
