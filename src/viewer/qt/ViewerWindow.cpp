#include "viewer/qt/ViewerWindow.h"

#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QStatusBar>

#include "viewer/qt/PlotPainter.h"
#include "viewer/qt/PlotView.h"

namespace viewer {

namespace {

QIcon Swatch(const QColor& color) {
  QPixmap pixmap(12, 12);
  pixmap.fill(color);
  return QIcon(pixmap);
}

// Name filters are split at spaces, so " Clear All.txt" cannot be one:
// the endings' extensions stand for them.
const char* const kFilter = "Log files (*.bin *.csv *.txt);;All files (*)";

}  // namespace

ViewerWindow::ViewerWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("logview");
  setAcceptDrops(true);
  resize(1000, 600);

  // Widgets and list items belong to their Qt parent, which deletes them.
  plot_ = new PlotView(session_.Plot(), this);
  setCentralWidget(plot_);

  channels_ = new QListWidget(this);
  for (unsigned c = 0; c < format::kChannels; ++c) {
    auto* item = new QListWidgetItem(Swatch(ChannelColor(c)), QString("Channel %1").arg(c), channels_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Checked);
  }
  connect(channels_, &QListWidget::itemChanged, this, &ViewerWindow::ChannelToggled);
  auto* dock = new QDockWidget("Channels", this);
  dock->setObjectName("ChannelsDock");
  channels_->setMaximumWidth(150);
  dock->setWidget(channels_);
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  addDockWidget(Qt::LeftDockWidgetArea, dock);

  readout_ = new QLabel(this);
  fileState_ = new QLabel(this);
  // The file's state (and what became of the file) goes first: the readout
  // takes what room is left.
  readout_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusBar()->addWidget(readout_, 1);
  statusBar()->addPermanentWidget(fileState_);
  connect(plot_, &PlotView::Readout, readout_, &QLabel::setText);
  connect(plot_, &PlotView::AboutToDraw, this, &ViewerWindow::CheckBeforeDraw);

  BuildMenus();
  connect(&poll_, &QTimer::timeout, this, &ViewerWindow::Poll);
  connect(&indexing_, &QTimer::timeout, this, &ViewerWindow::IndexingTick);
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("&Open...", QKeySequence::Open, this, &ViewerWindow::ChooseAndOpen);
  file->addAction("&Export View as PNG...", QKeySequence(Qt::CTRL | Qt::Key_E), this,
                  &ViewerWindow::ChooseAndExport);
  file->addSeparator();
  file->addAction("&Quit", QKeySequence::Quit, this, &QWidget::close);
  QMenu* view = menuBar()->addMenu("&View");
  view->addAction("Show &All", QKeySequence(Qt::Key_F), plot_, &PlotView::ShowAll);
  view->addAction("Zoom &In", QKeySequence(Qt::Key_Plus), plot_, [this] { plot_->ZoomAround(0.5, 1.25); });
  view->addAction("Zoom &Out", QKeySequence(Qt::Key_Minus), plot_, [this] { plot_->ZoomAround(0.5, 0.8); });
  // Every lane's counts; Shift+Up and Shift+Down (and Shift with the wheel)
  // zoom only the lane under the pointer.
  view->addAction("Zoom In &Vertically", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up), plot_,
                  [this] { plot_->ZoomAllCounts(1.25); });
  view->addAction("Zoom Out V&ertically", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down), plot_,
                  [this] { plot_->ZoomAllCounts(0.8); });
  view->addSeparator();
  QAction* overlaid = view->addAction("Overlaid &Traces", QKeySequence(Qt::Key_O));
  overlaid->setObjectName("OverlaidTracesAction");
  overlaid->setCheckable(true);
  connect(overlaid, &QAction::toggled, plot_, &PlotView::SetOverlaid);
  connect(plot_, &PlotView::OverlaidChanged, overlaid, &QAction::setChecked);
  // The actions' keys are the plot's own; the menu only tells them.
  for (QAction* action : view->actions()) action->setShortcutContext(Qt::WidgetShortcut);
}

bool ViewerWindow::OpenFile(const QString& path) {
  return OpenSystemPath(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
}

bool ViewerWindow::OpenSystemPath(const std::string& path) {
  const bool opened = session_.Open(path);
  // The name as the system has it; on Linux its bytes in the local encoding.
  setWindowTitle(QFile::decodeName(QByteArray::fromStdString(session_.Title())));
  plot_->ViewChanged();
  ShowFileState();
  KeepTimers();
  return opened;
}

void ViewerWindow::KeepTimers() {
  if (!session_.Following()) {
    poll_.stop();
  } else if (!poll_.isActive()) {
    poll_.start(ViewerSession::kPollMs);
  }
  if (!session_.IndexingNow()) {
    indexing_.stop();
  } else if (!indexing_.isActive()) {
    indexing_.start(ViewerSession::kIndexingMs);
  }
}

void ViewerWindow::IndexingTick() {
  if (session_.IndexingTick()) plot_->ViewChanged();
  KeepTimers();
  ShowFileState();
}

void ViewerWindow::Poll() {
  if (session_.Poll()) plot_->ViewChanged();
  KeepTimers();
  ShowFileState();
}

void ViewerWindow::CheckBeforeDraw() {
  if (!session_.CheckBeforeDraw()) return;
  KeepTimers();
  ShowFileState();
}

void ViewerWindow::ShowFileState() {
  const QString state = QString::fromStdString(session_.StatusText());
  fileState_->setText(state);
  fileState_->setToolTip(state);
}

QString ViewerWindow::StatusText() const { return fileState_->text(); }

bool ViewerWindow::ExportView(const QString& path) {
  CheckBeforeDraw();
  return plot_->Render().save(path, "PNG");
}

void ViewerWindow::ChooseAndOpen() {
  const QString path = QFileDialog::getOpenFileName(this, "Open Log File", {}, kFilter);
  if (!path.isEmpty()) OpenFile(path);
}

void ViewerWindow::ChooseAndExport() {
  QString path = QFileDialog::getSaveFileName(this, "Export View as PNG", "view.png", "PNG images (*.png)");
  if (path.isEmpty()) return;
  if (!path.endsWith(".png", Qt::CaseInsensitive)) path += ".png";
  if (!ExportView(path)) fileState_->setText(QString("%1 could not be written.").arg(path));
}

void ViewerWindow::ChannelToggled(QListWidgetItem*) {
  std::uint8_t shown = 0;
  for (int c = 0; c < channels_->count(); ++c) {
    if (channels_->item(c)->checkState() == Qt::Checked) shown = static_cast<std::uint8_t>(shown | (1u << c));
  }
  plot_->SetShownChannels(shown);
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  OpenFile(urls.front().toLocalFile());
}

}  // namespace viewer
