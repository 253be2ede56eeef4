/*
 * Records the direct children's side margins once, then reapplies them whenever the container is
 * resized; children added later are not tracked.
 */
#include "ui/qt/SideAnchors.h"

#include <QEvent>
#include <QWidget>

void TSideAnchors::Install(QWidget* container, int designWidth) {
  auto* anchors = new TSideAnchors(container);  // owned by the container
  for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect g = child->geometry();
    // With designWidth 294, a child at left 10 and 100 wide keeps a right margin of 184.
    anchors->anchors_.append({child, g.left(), designWidth - (g.left() + g.width())});
  }
  container->installEventFilter(anchors);
}

TSideAnchors::TSideAnchors(QWidget* container) : QObject(container) {}

bool TSideAnchors::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) Apply(static_cast<QWidget*>(watched)->width());
  return false;
}

void TSideAnchors::Apply(int width) const {
  for (const Anchor& a : anchors_) {
    // The width stops at 0 when the margins exceed the container's width.
    a.child->setGeometry(a.left, a.child->y(), qMax(0, width - a.left - a.right), a.child->height());
  }
}
