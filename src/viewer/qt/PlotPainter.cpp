/*
 * Turns what the toolkit-free layout produces into Qt drawing calls, and gives that layout Qt's
 * text sizes in return. PaintFrame lays down the pixels first and then puts either the message or
 * the labels on top.
 */
#include "viewer/qt/PlotPainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

namespace viewer {

namespace {

Qt::Alignment ToQt(Align align) {
  switch (align) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
  }
  // Reached only by a value that is none of the enumerators.
  return Qt::AlignLeft;
}

}  // namespace

QColor ToColor(const Rgb& rgb) { return QColor(rgb.Red, rgb.Green, rgb.Blue); }

QRect ToQRect(const Box& box) { return QRect(box.Left, box.Top, box.Width, box.Height); }

// Built from width and height, not from right() and bottom(), which in QRect lie one short of left
// + width and top + height.
Box ToBox(const QRect& rect) { return Box{rect.left(), rect.top(), rect.width(), rect.height()}; }

TextMeasure MeasureOf(const QFontMetrics& metrics) {
  // The metrics are captured by value, so the measure stays usable after the caller's object is
  // gone; it also stays with that font, and a new font needs a new measure.
  return TextMeasure{metrics.height(), [metrics](std::string_view text) {
                       return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
                     }};
}

void PaintFrame(QPainter& painter, const PlotFrame& frame) {
  const PixelImage& pixels = frame.Pixels;
  // Rows are packed at four bytes a pixel with no padding: a frame 1000 wide has a stride of 4000.
  if (pixels.Width() > 0 && pixels.Height() > 0) {
    // The pixels stay the frame's: the image only borrows them while drawn.
    const QImage image(reinterpret_cast<const uchar*>(pixels.Pixels().data()), pixels.Width(), pixels.Height(),
                       static_cast<qsizetype>(pixels.Width()) * 4, QImage::Format_RGB32);
    painter.drawImage(0, 0, image);
  }
  if (!frame.Message.empty()) {
    painter.setPen(ToColor(kMessageRgb));
    const int margin = kMessageMargin;
    painter.drawText(ToQRect(frame.Layout.Bounds).adjusted(margin, margin, -margin, -margin),
                     Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(frame.Message));
    // A message takes the place of the labels.
    return;
  }
  for (const Label& label : frame.Layout.Labels) {
    painter.setPen(ToColor(label.Channel ? ChannelRgb(*label.Channel) : kTextRgb));
    // drawText takes its flags as a plain int, hence the conversion.
    painter.drawText(ToQRect(label.Where), static_cast<int>((ToQt(label.Alignment) | Qt::AlignVCenter).toInt()),
                     QString::fromStdString(label.Text));
  }
}

}  // namespace viewer
