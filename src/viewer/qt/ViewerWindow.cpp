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

#include "platform/PathName.h"
#include "format/FormOfFile.h"
#include "viewer/qt/PlotPainter.h"
#include "viewer/qt/PlotView.h"
#include "viewer/common/Recording.h"
#include "viewer/common/RecordingError.h"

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
  plot_ = new PlotView(this);
  plot_->SetMessage("Open a log file (File > Open, or drop it here).");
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

ViewerWindow::~ViewerWindow() {
  // The plot refers to the recording: let it go first.
  plot_->SetRecording(nullptr);
}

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
  poll_.stop();
  indexing_.stop();
  plot_->SetRecording(nullptr);
  // Stops its worker at once.
  recording_.reset();
  pollFailure_.clear();
  const QString name = QFile::decodeName(QByteArray::fromStdString(std::string(platform::FileNamePart(path))));
  try {
    recording_ = std::make_unique<Recording>(path, Recording::Indexing::InBackground);
  } catch (const RecordingError& error) {
    const QString message = QString("%1 cannot be shown. %2").arg(name, QString::fromStdString(error.what()));
    setWindowTitle("logview");
    plot_->SetMessage(message);
    fileState_->setText(message);
    return false;
  } catch (const std::bad_alloc&) {
    const QString message = QString("%1 cannot be shown: not enough memory for its index.").arg(name);
    plot_->SetMessage(message);
    fileState_->setText(message);
    return false;
  }
  setWindowTitle(QString("%1 - logview").arg(name));
  plot_->SetMessage({});
  plot_->SetRecording(recording_.get());
  ShowFileState();
  poll_.start(kPollMs);
  if (recording_->IndexingNow()) indexing_.start(kIndexingMs);
  return true;
}

void ViewerWindow::IndexingTick() {
  if (!recording_) return;
  if (recording_->TakeIndexed()) plot_->RecordingGrew();
  if (!recording_->IndexingNow()) indexing_.stop();
  ShowFileState();
}

void ViewerWindow::Poll() {
  if (!recording_) return;
  try {
    recording_->Refresh();
    if (recording_->IndexingNow() && !indexing_.isActive()) indexing_.start(kIndexingMs);
    switch (recording_->LastChange()) {
      case FileChange::None: break;
      case FileChange::Grew: plot_->RecordingGrew(); break;
      case FileChange::Shrank: plot_->RecordingShrank(); break;
      case FileChange::Rewritten:
      case FileChange::Replaced: plot_->ShowAll(); break;
      case FileChange::Deleted: break;
    }
    pollFailure_.clear();
  } catch (const RecordingError& error) {
    pollFailure_ = QString::fromStdString(error.what());
    plot_->SetMessage(pollFailure_);
  }
  if (!recording_->Following()) poll_.stop();
  ShowFileState();
}

void ViewerWindow::CheckBeforeDraw() {
  if (recording_ && recording_->ChangedBeyondGrowth()) Poll();
}

void ViewerWindow::ShowFileState() {
  if (!recording_) return;
  QString state = QString("%1   %2 samples").arg(QString::fromStdString(std::string(format::FormName(recording_->Form()))))
                      .arg(recording_->WordCount());
  if (const auto rate = recording_->Rate()) state += QString("   %1 Hz").arg(*rate, 0, 'g', 15);
  else state += "   rate unknown (not in the file's name)";
  if (!recording_->FormFromName()) {
    state += QString("   (taken from its contents: the name ends in none of %1)")
                 .arg(QString::fromStdString(format::QuotedEndings()));
  }
  if (recording_->IndexingNow()) {
    state += QString("   indexing %1%").arg(static_cast<int>(recording_->IndexedFraction() * 100));
  }
  if (const std::string resaved = recording_->Resaved(); !resaved.empty()) {
    state += "   " + QString::fromStdString(resaved);
  }
  if (!recording_->Damage().empty()) state += "   " + QString::fromStdString(recording_->Damage());
  if (!recording_->Notice().empty()) state += "   " + QString::fromStdString(recording_->Notice());
  if (!pollFailure_.isEmpty()) state += "   " + pollFailure_;
  fileState_->setText(state);
  fileState_->setToolTip(state);
}

QString ViewerWindow::StatusText() const { return fileState_->text(); }

bool ViewerWindow::ExportView(const QString& path) {
  CheckBeforeDraw();
  return plot_->Render(plot_->size()).save(path, "PNG");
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
