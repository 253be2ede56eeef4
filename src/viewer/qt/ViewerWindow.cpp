/*
 * Builds the window around a ViewerSession and connects the two. The plot widget works on the
 * session's own PlotControl, so what the session does to the plot needs only a ViewChanged to
 * become visible. Opening, polling and indexing each end in FileChanged, which starts or stops the
 * two timers and shows the session's status. Menu items come from the command table: the window
 * runs the dialogs and closing itself and hands the other commands to the plot.
 */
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
#include <QVBoxLayout>

#include "viewer/qt/PlotPainter.h"
#include "viewer/qt/PlotView.h"

namespace viewer {

namespace {

QIcon Swatch(const QColor& color) {
  QPixmap pixmap(12, 12);
  pixmap.fill(color);
  return QIcon(pixmap);
}

QKeySequence SequenceOf(const KeyChord& chord) {
  // No key gives an empty sequence, which leaves the action without a shortcut.
  if (chord.Empty()) return {};
  Qt::KeyboardModifiers modifiers;
  if (chord.Control) modifiers |= Qt::ControlModifier;
  if (chord.Shift) modifiers |= Qt::ShiftModifier;
  return QKeySequence(QKeyCombination(modifiers, QtKeyOf(chord.Pressed)));
}

// Qt splits name filters at spaces, so " Clear All.txt" cannot be one: an
// ending's extension stands for it, each once; every file is "*".
QString FilterOf(const std::vector<DialogForm>& forms) {
  QStringList filters;
  for (const DialogForm& form : forms) {
    QStringList patterns;
    for (const std::string& ending : form.Endings) {
      // Keeps the part from the last dot on: " Raw.bin" becomes "*.bin". An ending must contain a
      // dot, as substr throws when rfind finds none.
      const QString pattern = "*" + QString::fromStdString(ending.substr(ending.rfind('.')));
      if (!patterns.contains(pattern)) patterns << pattern;
    }
    if (patterns.isEmpty()) patterns << "*";
    filters << QString("%1 (%2)").arg(QString::fromStdString(form.Name), patterns.join(' '));
  }
  // Qt expects the filters in one string with ";;" between them, such as "PNG images (*.png)" for
  // the export.
  return filters.join(";;");
}

}  // namespace

ViewerWindow::ViewerWindow(platform::Env& env, QWidget* parent) : QMainWindow(parent), session_(env) {
  setWindowTitle("logview");
  setAcceptDrops(true);
  resize(1000, 600);

  // Widgets and list items belong to their Qt parent, which deletes them.
  // The plot, and under it the markers' measurements when they are shown.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  plot_ = new PlotView(session_.Plot(), central);
  measurements_ = new QLabel(central);
  measurements_->setObjectName("Measurements");
  // Plain text keeps Qt from reading characters such as "<" as markup.
  measurements_->setTextFormat(Qt::PlainText);
  measurements_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  measurements_->setContentsMargins(6, 3, 6, 3);
  // The width is ignored so that a long line of measurements cannot force the window wider.
  measurements_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  measurements_->hide();
  column->addWidget(plot_, 1);
  column->addWidget(measurements_);
  setCentralWidget(central);

  channels_ = new QListWidget(this);
  // An item's row is its channel's number; ChannelToggled counts on that when it builds its mask.
  for (unsigned c = 0; c < format::kChannels; ++c) {
    auto* item = new QListWidgetItem(Swatch(ToColor(ChannelRgb(c))), QString("Channel %1").arg(c), channels_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Checked);
  }
  // Connected after the list is filled, because setting the check states above would already send
  // itemChanged.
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
  // Both objects live in one thread, so the slot runs to its end inside the signal, before the
  // plot asks for its frame.
  connect(plot_, &PlotView::AboutToDraw, this, &ViewerWindow::CheckBeforeDraw);
  connect(plot_, &PlotView::Measured, this, &ViewerWindow::ShowMeasurements);
  connect(plot_, &PlotView::StateChanged, this, &ViewerWindow::UpdateTicks);

  BuildMenus();
  // Needs the list of checkable actions that BuildMenus fills.
  UpdateTicks();
  // The timers are only connected here; FileChanged starts them once a recording needs them.
  connect(&poll_, &QTimer::timeout, this, &ViewerWindow::Poll);
  connect(&indexing_, &QTimer::timeout, this, &ViewerWindow::IndexingTick);
}

void ViewerWindow::BuildMenus() {
  QMenu* menus[] = {menuBar()->addMenu(MenuLabel(Menu::File)), menuBar()->addMenu(MenuLabel(Menu::View))};
  for (const ViewerCommand& command : Commands()) {
    QMenu* menu = menus[command.Place == Menu::File ? 0 : 1];
    if (command.SeparatorBefore) menu->addSeparator();
    const CommandWords& words = WordsOn(command, false);
    QAction* action = menu->addAction(words.Label);
    action->setObjectName(QString(command.Name) + "Action");
    action->setShortcut(SequenceOf(words.Chord));
    // A plot's key is the plot's own; the menu only tells it.
    if (command.Scope == KeyScope::Plot) action->setShortcutContext(Qt::WidgetShortcut);
    if (Checkable(command)) {
      action->setCheckable(true);
      // The table's entry is kept by address, here and in the lambda below, so the command table
      // has to last as long as the window.
      checkable_.emplace_back(&command, action);
    }
    // QAction sends triggered for the user's choice but not for setChecked, so UpdateTicks can set
    // ticks without running commands.
    connect(action, &QAction::triggered, this, [this, &command] { Run(command); });
  }
}

void ViewerWindow::Run(const ViewerCommand& command) {
  switch (command.Id) {
    case CommandId::Open: {
      const QString path = QFileDialog::getOpenFileName(this, kOpenDialogTitle, {}, FilterOf(OpenDialogForms()));
      // An empty path means the dialog was cancelled, and the recording shown stays.
      if (!path.isEmpty()) OpenFile(path);
      break;
    }
    case CommandId::Export: ChooseAndExport(); break;
    case CommandId::Quit: close(); break;
    default: plot_->Run(command); break;
  }
}

bool ViewerWindow::OpenFile(const QString& path) {
  // Encoded back into the file system's own bytes, which is the form the session takes.
  return OpenSystemPath(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
}

bool ViewerWindow::OpenSystemPath(const std::string& path) {
  const bool opened = session_.Open(path);
  // The name as the system has it; on Linux its bytes in the local encoding.
  setWindowTitle(QFile::decodeName(QByteArray::fromStdString(session_.Title())));
  // Needed after a failure as well, since the plot then carries the message that says why.
  plot_->ViewChanged();
  FileChanged();
  return opened;
}

void ViewerWindow::IndexingTick() {
  if (session_.IndexingTick()) plot_->ViewChanged();
  // Called even when nothing new was taken in: the percentage has to be shown and the timer
  // stopped when the indexing ends.
  FileChanged();
}

void ViewerWindow::Poll() {
  if (session_.Poll()) plot_->ViewChanged();
  FileChanged();
}

void ViewerWindow::CheckBeforeDraw() {
  // Asks for no repaint, because both users of this method, the plot's paint and ExportView, draw
  // right after it.
  if (session_.CheckBeforeDraw()) FileChanged();
}

void ViewerWindow::FileChanged() {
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
  const QString state = QString::fromStdString(session_.StatusText());
  fileState_->setText(state);
  fileState_->setToolTip(state);
}

QString ViewerWindow::StatusText() const { return fileState_->text(); }

// isHidden tells whether the label itself was hidden, so the answer does not depend on the window
// being on screen.
QString ViewerWindow::MeasurementText() const { return measurements_->isHidden() ? QString() : measurements_->text(); }

void ViewerWindow::UpdateTicks() {
  for (const auto& [command, action] : checkable_) action->setChecked(Ticked(*command, session_.Plot()));
}

void ViewerWindow::ShowMeasurements(const QString& text) {
  // The text arrives with every change of the view, a drag included; when both text and visibility
  // already fit, the label and the layout are left untouched.
  if (text == measurements_->text() && measurements_->isHidden() == text.isEmpty()) return;
  measurements_->setText(text);
  measurements_->setVisible(!text.isEmpty());
}

bool ViewerWindow::ExportView(const QString& path) {
  // Render does not send AboutToDraw as a paint does, so the file is checked here before it is
  // read.
  CheckBeforeDraw();
  return plot_->Render().save(path, "PNG");
}

void ViewerWindow::ChooseAndExport() {
  const QString chosen = QFileDialog::getSaveFileName(
      this, kExportDialogTitle, kExportDefaultName, FilterOf({DialogForm{kExportFormName, {kExportEnding}}}));
  if (chosen.isEmpty()) return;
  const std::string path = WithExportEnding(chosen.toStdString());
  if (!ExportView(QString::fromStdString(path))) fileState_->setText(QString::fromStdString(ExportFailedText(path)));
}

// Builds the whole mask anew from the list, whichever item changed. Bit c stands for channel c:
// with only rows 0 and 2 checked it is 1 | 4 = 5. Eight bits hold rows 0 to 7.
void ViewerWindow::ChannelToggled(QListWidgetItem*) {
  std::uint8_t shown = 0;
  for (int c = 0; c < channels_->count(); ++c) {
    if (channels_->item(c)->checkState() == Qt::Checked) shown = static_cast<std::uint8_t>(shown | (1u << c));
  }
  session_.Plot().SetShownChannels(shown);
  plot_->ViewChanged();
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Unless the drag is accepted here, Qt delivers no drop. Only the first URL counts, here and in
  // dropEvent, so of several files dropped together the first is opened.
  if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  OpenFile(urls.front().toLocalFile());
}

}  // namespace viewer
