#pragma once

#include <QObject>

class QWidget;

// Keeps the children of a container at fixed distances from its left and
// right edges when the container's width changes: each child's width follows
// the container's. The distances are taken from the children's geometry
// against `designWidth`, the container's width they were laid out for.
// Owned by the container (Qt parent).
class TSideAnchors final : public QObject {
  Q_OBJECT

 public:
  static void Install(QWidget* container, int designWidth);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Anchor {
    QWidget* child;  // a child of the container, so it outlives this filter's use
    int left;
    int right;
  };

  explicit TSideAnchors(QWidget* container);
  void Apply(int width) const;

  QList<Anchor> anchors_;
};
