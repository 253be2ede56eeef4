#pragma once

// logview's commands, whatever the toolkit: each command's name, its key,
// its place in the menus and what it does; the keys the plot takes; the
// open dialog's forms and the export's file ending. A face builds its
// menus and key bindings from these tables, translates its toolkit's key
// codes into Key, and runs what they say.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "viewer/common/PlotControl.h"

namespace viewer {

// The keys logview gives a meaning to, named as the operator sees them.
// Plus is the "+" character or the keypad's plus, Equals the key that
// carries "=" and "+" together.
enum class Key { None, Plus, Equals, Minus, Left, Right, Home, End, Up, Down, E, F, O, Q, A, B, C, M, T, V };

struct KeyChord {
  Key Pressed = Key::None;
  bool Control = false;
  bool Shift = false;

  bool Empty() const { return Pressed == Key::None; }
};

// The chord as a menu writes it: "Ctrl+Shift+Up", "F", "+"; empty for none.
std::string KeyText(const KeyChord& chord);

enum class CommandId {
  Open,
  Export,
  Quit,
  ShowAll,
  ZoomIn,
  ZoomOut,
  ZoomInVertically,
  ZoomOutVertically,
  Overlaid,
  Volts,
  ClockTime,
  MarkerA,
  MarkerB,
  MarkerLeft,
  MarkerRight,
  ClearMarkers,
  Measurements,
};

// What a command's menu item shows a tick for, while it holds.
enum class TickedWhen { Never, Overlaid, Volts, ClockTime, Measuring };

enum class Menu { File, View };

// Who takes a command's key: the whole window (File's), or the plot while
// it has the focus, the menu only telling the key (View's).
enum class KeyScope { Window, Plot };

// A label with its access key after "&", and the key that runs it.
struct CommandWords {
  const char* Label = "";
  KeyChord Chord;
};

struct ViewerCommand {
  CommandId Id;
  // For the toolkit's own bookkeeping (Qt's object names: "OverlaidTraces").
  const char* Name;
  Menu Place;
  // A separator goes before it in its menu.
  bool SeparatorBefore;
  CommandWords Words;
  // Where Windows names and keys it otherwise (ending the program: Exit,
  // without a key).
  std::optional<CommandWords> OnWindows;
  KeyScope Scope;
  // What it does to the plot, as that key pressed on it with no pointer
  // over it; none for the window's own commands (the dialogs, closing).
  std::optional<PlotKey> PlotAction;
  Modifiers PlotModifiers;
  // Its item is checkable, ticked while this holds.
  TickedWhen Ticks;
};

// File (Open, Export, Quit) and View (Show All, the zooms, Overlaid
// Traces, volts or counts, the clock axis, the markers, the measurements),
// in their menus' order.
std::span<const ViewerCommand> Commands();
// The words of `command` on a system that is (or is not) Windows.
const CommandWords& WordsOn(const ViewerCommand& command, bool windows);
const char* MenuLabel(Menu menu);

// Whether `command`'s item is checkable, and ticked now.
bool Checkable(const ViewerCommand& command);
bool Ticked(const ViewerCommand& command, const PlotControl& plot);

// Runs a plot command on `plot`, as its key pressed with the pointer where
// it is (none: not over the plot); false for a window's own command. The
// view may have changed when true.
bool RunOnPlot(const ViewerCommand& command, PlotControl& plot, std::optional<Point> pointer = std::nullopt);

// What a key pressed on the plot does there; none for a key it does not
// take.
std::optional<PlotKey> PlotKeyOf(Key key);

// The open dialog's forms: the log files, by the four endings (" Raw.bin"
// and so on, from format::kLogForms), then every file (no endings).
struct DialogForm {
  std::string Name;
  std::vector<std::string> Endings;
};
std::vector<DialogForm> OpenDialogForms();
constexpr const char* kOpenDialogTitle = "Open Log File";

// What the export writes: a PNG picture of the plot as shown.
constexpr const char* kExportDialogTitle = "Export View as PNG";
constexpr const char* kExportFormName = "PNG images";
constexpr const char* kExportEnding = ".png";
constexpr const char* kExportDefaultName = "view.png";
// `path` ending in kExportEnding (in any case), as the export writes it.
std::string WithExportEnding(const std::string& path);
// What the status bar says when the picture could not be written.
std::string ExportFailedText(const std::string& path);

}  // namespace viewer
