#include "ui/qt/MainIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

QImage DrawMainIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything below is drawn on a 64 x 64 grid and scaled to the size.
  p.scale(size / 64.0, size / 64.0);

  // The page: a dark rounded square with a light rim.
  const QRectF page(3, 3, 58, 58);
  p.setPen(QPen(QColor(0xB8, 0xC7, 0xD9), 2.5));
  p.setBrush(QColor(0x1E, 0x2A, 0x3A));
  p.drawRoundedRect(page, 9, 9);

  // Ruled log lines behind the trace; left out at the smallest sizes where
  // they would only blur it.
  if (size >= 24) {
    p.setPen(QPen(QColor(0x4A, 0x5D, 0x75), 2.0, Qt::SolidLine, Qt::RoundCap));
    for (int row = 0; row < 4; ++row) {
      const double y = 16.0 + 11.0 * row;
      p.drawLine(QPointF(11, y), QPointF(53, y));
    }
  }

  // The trace: two periods of a damped wave across the page.
  QPainterPath trace;
  constexpr int kSteps = 96;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const double x = 9.0 + 46.0 * t;
    const double y = 32.0 - 15.0 * std::exp(-1.2 * t) * std::sin(2.0 * std::numbers::pi * 2.0 * t + 0.4);
    if (i == 0) trace.moveTo(x, y);
    else trace.lineTo(x, y);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x3D, 0xE0, 0x8A), size >= 64 ? 3.2 : size >= 32 ? 4.0 : 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(trace);
  return image;
}

QIcon MainIcon() {
  QIcon icon;
  for (const int size : kMainIconSizes) icon.addPixmap(QPixmap::fromImage(DrawMainIcon(size)));
  return icon;
}
