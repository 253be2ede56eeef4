/*
 * Holds the viewer's commands as one table, with their words, keys and tick rules, so that a menu
 * and the key handling can be built from the same rows. A command that acts on the plot is carried
 * out by sending PlotControl the PlotKey and modifiers in its row, the same kind of action
 * PlotKeyOf finds for a key pressed in the plot. Tick marks are read from the plot's state when
 * asked for and aren't stored here. The rest is the wording and file endings of the open and
 * export dialogs.
 */
#include "viewer/common/ViewerCommands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "format/LogFormat.h"

namespace viewer {

namespace {

constexpr KeyChord kNoKey{};
constexpr KeyChord Plain(Key key) { return KeyChord{key, false, false}; }
constexpr KeyChord Ctrl(Key key) { return KeyChord{key, true, false}; }
constexpr KeyChord CtrlShift(Key key) { return KeyChord{key, true, true}; }

// Every lane's counts; Shift+Up and Shift+Down (and Shift with the wheel)
// zoom only the lane under the pointer.
constexpr Modifiers kEveryLane{true, true};

constexpr KeyChord CtrlOnly(Key key) { return KeyChord{key, true, false}; }
// Sent with PanLeft and PanRight by the two marker commands, which have no PlotKey of their own;
// this is what tells them from the plain arrow keys.
constexpr Modifiers kControl{false, true};
using enum TickedWhen;

// Open, ExportView and Quit have Window scope and no plot action; the other rows have Plot scope
// and name the PlotKey they send. The first optional holds other words for Windows, which only
// Quit has. The letter after & differs between the rows of a menu, so a new row needs one still
// free there. The array's size must follow the number of rows: too large a size compiles and
// leaves blank commands at the end.
const std::array<ViewerCommand, 17> kCommands{{
    {CommandId::Open, "Open", Menu::File, false, {"&Open...", Ctrl(Key::O)}, std::nullopt, KeyScope::Window,
     std::nullopt, {}, Never},
    {CommandId::Export, "ExportView", Menu::File, false, {"&Export View as PNG...", Ctrl(Key::E)}, std::nullopt,
     KeyScope::Window, std::nullopt, {}, Never},
    {CommandId::Quit, "Quit", Menu::File, true, {"&Quit", Ctrl(Key::Q)}, CommandWords{"E&xit", kNoKey},
     KeyScope::Window, std::nullopt, {}, Never},
    {CommandId::ShowAll, "ShowAll", Menu::View, false, {"Show &All", Plain(Key::F)}, std::nullopt, KeyScope::Plot,
     PlotKey::ShowAll, {}, Never},
    {CommandId::ZoomIn, "ZoomIn", Menu::View, false, {"Zoom &In", Plain(Key::Plus)}, std::nullopt, KeyScope::Plot,
     PlotKey::ZoomIn, {}, Never},
    {CommandId::ZoomOut, "ZoomOut", Menu::View, false, {"Zoom &Out", Plain(Key::Minus)}, std::nullopt,
     KeyScope::Plot, PlotKey::ZoomOut, {}, Never},
    {CommandId::ZoomInVertically, "ZoomInVertically", Menu::View, false,
     {"Zoom In &Vertically", CtrlShift(Key::Up)}, std::nullopt, KeyScope::Plot, PlotKey::Up, kEveryLane, Never},
    {CommandId::ZoomOutVertically, "ZoomOutVertically", Menu::View, false,
     {"Zoom Out V&ertically", CtrlShift(Key::Down)}, std::nullopt, KeyScope::Plot, PlotKey::Down, kEveryLane, Never},
    {CommandId::Overlaid, "OverlaidTraces", Menu::View, true, {"Overlaid &Traces", Plain(Key::O)}, std::nullopt,
     KeyScope::Plot, PlotKey::ToggleOverlaid, {}, Overlaid},
    {CommandId::Volts, "ValuesInVolts", Menu::View, true, {"Values in Vo&lts", Plain(Key::V)}, std::nullopt,
     KeyScope::Plot, PlotKey::ToggleVolts, {}, Volts},
    {CommandId::ClockTime, "ClockTimeAxis", Menu::View, false, {"Cloc&k Time Axis", Plain(Key::T)}, std::nullopt,
     KeyScope::Plot, PlotKey::ToggleClock, {}, ClockTime},
    {CommandId::MarkerA, "PlaceMarkerA", Menu::View, true, {"&Place Marker A", Plain(Key::A)}, std::nullopt,
     KeyScope::Plot, PlotKey::PlaceA, {}, Never},
    {CommandId::MarkerB, "PlaceMarkerB", Menu::View, false, {"Place &Marker B", Plain(Key::B)}, std::nullopt,
     KeyScope::Plot, PlotKey::PlaceB, {}, Never},
    {CommandId::MarkerLeft, "MoveMarkerLeft", Menu::View, false, {"Move Marker Le&ft", CtrlOnly(Key::Left)},
     std::nullopt, KeyScope::Plot, PlotKey::PanLeft, kControl, Never},
    {CommandId::MarkerRight, "MoveMarkerRight", Menu::View, false, {"Move Marker Ri&ght", CtrlOnly(Key::Right)},
     std::nullopt, KeyScope::Plot, PlotKey::PanRight, kControl, Never},
    {CommandId::ClearMarkers, "ClearMarkers", Menu::View, false, {"Clea&r Markers", Plain(Key::C)}, std::nullopt,
     KeyScope::Plot, PlotKey::ClearMarkers, {}, Never},
    {CommandId::Measurements, "Measurements", Menu::View, false, {"Mea&surements", Plain(Key::M)}, std::nullopt,
     KeyScope::Plot, PlotKey::ToggleMeasurements, {}, Measuring},
}};

// Each key's name, in Key's order.
constexpr std::string_view kKeyNames[] = {"",   "+",  "+", "-", "Left", "Right", "Home", "End", "Up", "Down",
                                          "E",  "F",  "O", "Q", "A",    "B",     "C",    "M",   "T",  "V"};
// Checks the number of names only, and only while V is Key's last value. Names in the wrong order
// still compile and show the wrong key in the menus, so a new key needs its name at the same
// position.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::V) + 1);

// What the keys the plot takes do there.
constexpr std::pair<Key, PlotKey> kPlotKeys[] = {
    {Key::Plus, PlotKey::ZoomIn},   {Key::Equals, PlotKey::ZoomIn}, {Key::Minus, PlotKey::ZoomOut},
    {Key::Left, PlotKey::PanLeft},  {Key::Right, PlotKey::PanRight}, {Key::Home, PlotKey::Start},
    {Key::End, PlotKey::End},       {Key::F, PlotKey::ShowAll},      {Key::O, PlotKey::ToggleOverlaid},
    {Key::Up, PlotKey::Up},         {Key::Down, PlotKey::Down},      {Key::V, PlotKey::ToggleVolts},
    {Key::T, PlotKey::ToggleClock}, {Key::A, PlotKey::PlaceA},       {Key::B, PlotKey::PlaceB},
    {Key::C, PlotKey::ClearMarkers}, {Key::M, PlotKey::ToggleMeasurements}};

}  // namespace

// Control is written before Shift, so Key::Up with both gives "Ctrl+Shift+Up". An empty chord
// gives empty text rather than a lone modifier.
std::string KeyText(const KeyChord& chord) {
  if (chord.Empty()) return {};
  std::string text;
  if (chord.Control) text += "Ctrl+";
  if (chord.Shift) text += "Shift+";
  return text + std::string(kKeyNames[static_cast<std::size_t>(chord.Pressed)]);
}

std::span<const ViewerCommand> Commands() { return kCommands; }

// The result refers into `command`, so it must not outlive it; don't pass a temporary and keep the
// reference.
const CommandWords& WordsOn(const ViewerCommand& command, bool windows) {
  return windows && command.OnWindows ? *command.OnWindows : command.Words;
}

const char* MenuLabel(Menu menu) { return menu == Menu::File ? "&File" : "&View"; }

// Rests on the same field Ticked switches on, so a command that can't be ticked is also never
// reported as ticked.
bool Checkable(const ViewerCommand& command) { return command.Ticks != TickedWhen::Never; }

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when TickedWhen grows.
bool Ticked(const ViewerCommand& command, const PlotControl& plot) {
  switch (command.Ticks) {
    case TickedWhen::Never: return false;
    case TickedWhen::Overlaid: return plot.Mode() == PlotMode::Overlaid;
    case TickedWhen::Volts: return plot.ValuesInVolts();
    case TickedWhen::ClockTime: return plot.ClockAxis();
    case TickedWhen::Measuring: return plot.Measuring();
  }
  return false;
}

// Without a plot action the plot isn't touched and false comes back, so Open, ExportView and Quit
// have to be carried out by the caller. Otherwise the result is whatever the plot's Key returns.
bool RunOnPlot(const ViewerCommand& command, PlotControl& plot, std::optional<Point> pointer) {
  if (!command.PlotAction) return false;
  return plot.Key(*command.PlotAction, command.PlotModifiers, pointer);
}

// Looks at the key alone; modifiers are for the caller to pass on. Plus and Equals both zoom in.
// Keys not in the table, such as E and Q, give none.
std::optional<PlotKey> PlotKeyOf(Key key) {
  for (const auto& [pressed, action] : kPlotKeys) {
    if (pressed == key) return action;
  }
  return std::nullopt;
}

std::vector<DialogForm> OpenDialogForms() {
  DialogForm logs{"Log files", {}};
  // One ending per entry of kLogForms, so a form added there appears in the dialog without a
  // change here. "All files" keeps an empty list of endings.
  for (const std::uint8_t form : format::kLogForms) logs.Endings.emplace_back(format::ExtensionText(form));
  return {std::move(logs), DialogForm{"All files", {}}};
}

// Only the path's characters are lowered, so kExportEnding itself has to be in lower case to
// match. A path already ending in it, in capitals or not, is returned unchanged; an empty path
// becomes the ending alone.
std::string WithExportEnding(const std::string& path) {
  const std::string_view ending = kExportEnding;
  // The length is tested first because a shorter path would put the start of the comparison before
  // its beginning. The cast to unsigned char is needed as std::tolower is undefined for negative
  // values, which bytes of UTF-8 text can be.
  const bool ends = path.size() >= ending.size() &&
                    std::equal(ending.begin(), ending.end(), path.end() - static_cast<std::ptrdiff_t>(ending.size()),
                               [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  return ends ? path : path + std::string(ending);
}

std::string ExportFailedText(const std::string& path) { return path + " could not be written."; }

}  // namespace viewer
