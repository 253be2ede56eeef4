#pragma once

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

#include "viewer/common/ViewerCommands.h"
#include "viewer/common/ViewerSession.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace viewer {

class PlotView;

// logview's main window, Qt's face of ViewerSession: the plot, the list of
// channels to show or hide, a status bar with the pointer's readout and the
// file's state, File > Open and Export, and files dropped onto it. A
// recording still being written is polled and the plot keeps up with it.
class ViewerWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Opens files through `env`, which outlives the window.
  explicit ViewerWindow(platform::Env& env, QWidget* parent = nullptr);

  // Opens `path` in place of the recording shown; on failure the window
  // says why (in the plot and the status bar) and returns false.
  bool OpenFile(const QString& path);
  // The same for a path as the system takes it (bytes on Linux, so a name
  // that is not UTF-8 opens too; UTF-8 on Windows).
  bool OpenSystemPath(const std::string& path);
  // Saves the plot as shown as a PNG image.
  bool ExportView(const QString& path);
  // Reads what the file gained since the last poll, or the file again when
  // it was cut short, rewritten or replaced; says so when it was.
  void Poll();
  // Whether the recording shown is still followed (not after its file was
  // deleted).
  bool Following() const { return session_.Following(); }

  PlotView* Plot() const { return plot_; }
  QListWidget* ChannelList() const { return channels_; }
  // What the window last said about the file (a failure or its state).
  QString StatusText() const;
  // What the markers measure, under the plot; empty when not shown.
  QString MeasurementText() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void Run(const ViewerCommand& command);
  void ChooseAndExport();
  void ChannelToggled(QListWidgetItem* item);
  // Takes in what the worker indexed and shows it.
  void IndexingTick();
  // Polls at once when the file changed other than by growing.
  void CheckBeforeDraw();
  // After every change of the session: runs the timers it needs now and
  // shows what it says of its file.
  void FileChanged();
  // The checkable items' ticks, as the plot's state says.
  void UpdateTicks();
  void ShowMeasurements(const QString& text);

  ViewerSession session_;
  PlotView* plot_ = nullptr;
  QListWidget* channels_ = nullptr;
  QLabel* readout_ = nullptr;
  QLabel* fileState_ = nullptr;
  QLabel* measurements_ = nullptr;
  std::vector<std::pair<const ViewerCommand*, QAction*>> checkable_;
  QTimer poll_;
  QTimer indexing_;
};

}  // namespace viewer
