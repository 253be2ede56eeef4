#include "viewer/common/ViewerCommands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "format/LogFormat.h"
#include "viewer/common/ViewerSession.h"

namespace viewer {

namespace {

constexpr KeyChord kNoKey{};
constexpr KeyChord Plain(Key key) { return KeyChord{key, false, false}; }
constexpr KeyChord Ctrl(Key key) { return KeyChord{key, true, false}; }
constexpr KeyChord CtrlShift(Key key) { return KeyChord{key, true, true}; }

// Every lane's counts; Shift+Up and Shift+Down (and Shift with the wheel)
// zoom only the lane under the pointer.
constexpr Modifiers kEveryLane{true, true};

const std::array<ViewerCommand, 9> kCommands{{
    {CommandId::Open, "Open", Menu::File, false, {"&Open...", Ctrl(Key::O)}, std::nullopt, KeyScope::Window,
     std::nullopt, {}, false},
    {CommandId::Export, "ExportView", Menu::File, false, {"&Export View as PNG...", Ctrl(Key::E)}, std::nullopt,
     KeyScope::Window, std::nullopt, {}, false},
    {CommandId::Quit, "Quit", Menu::File, true, {"&Quit", Ctrl(Key::Q)}, CommandWords{"E&xit", kNoKey},
     KeyScope::Window, std::nullopt, {}, false},
    {CommandId::ShowAll, "ShowAll", Menu::View, false, {"Show &All", Plain(Key::F)}, std::nullopt, KeyScope::Plot,
     PlotKey::ShowAll, {}, false},
    {CommandId::ZoomIn, "ZoomIn", Menu::View, false, {"Zoom &In", Plain(Key::Plus)}, std::nullopt, KeyScope::Plot,
     PlotKey::ZoomIn, {}, false},
    {CommandId::ZoomOut, "ZoomOut", Menu::View, false, {"Zoom &Out", Plain(Key::Minus)}, std::nullopt,
     KeyScope::Plot, PlotKey::ZoomOut, {}, false},
    {CommandId::ZoomInVertically, "ZoomInVertically", Menu::View, false,
     {"Zoom In &Vertically", CtrlShift(Key::Up)}, std::nullopt, KeyScope::Plot, PlotKey::Up, kEveryLane, false},
    {CommandId::ZoomOutVertically, "ZoomOutVertically", Menu::View, false,
     {"Zoom Out V&ertically", CtrlShift(Key::Down)}, std::nullopt, KeyScope::Plot, PlotKey::Down, kEveryLane, false},
    {CommandId::Overlaid, "OverlaidTraces", Menu::View, true, {"Overlaid &Traces", Plain(Key::O)}, std::nullopt,
     KeyScope::Plot, PlotKey::ToggleOverlaid, {}, true},
}};

std::string_view KeyName(Key key) {
  switch (key) {
    case Key::None: return "";
    case Key::Plus:
    case Key::Equals: return "+";
    case Key::Minus: return "-";
    case Key::Left: return "Left";
    case Key::Right: return "Right";
    case Key::Home: return "Home";
    case Key::End: return "End";
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::E: return "E";
    case Key::F: return "F";
    case Key::O: return "O";
    case Key::Q: return "Q";
  }
  return "";
}

}  // namespace

std::string KeyText(const KeyChord& chord) {
  if (chord.Empty()) return {};
  std::string text;
  if (chord.Control) text += "Ctrl+";
  if (chord.Shift) text += "Shift+";
  return text + std::string(KeyName(chord.Pressed));
}

std::span<const ViewerCommand> Commands() { return kCommands; }

const CommandWords& WordsOn(const ViewerCommand& command, bool windows) {
  return windows && command.OnWindows ? *command.OnWindows : command.Words;
}

const char* MenuLabel(Menu menu) { return menu == Menu::File ? "&File" : "&View"; }

bool RunOnPlot(const ViewerCommand& command, PlotControl& plot) {
  if (!command.PlotAction) return false;
  return plot.Key(*command.PlotAction, command.PlotModifiers, std::nullopt);
}

std::optional<PlotKey> PlotKeyOf(Key key) {
  switch (key) {
    case Key::Plus:
    case Key::Equals: return PlotKey::ZoomIn;
    case Key::Minus: return PlotKey::ZoomOut;
    case Key::Left: return PlotKey::PanLeft;
    case Key::Right: return PlotKey::PanRight;
    case Key::Home: return PlotKey::Start;
    case Key::End: return PlotKey::End;
    case Key::F: return PlotKey::ShowAll;
    case Key::O: return PlotKey::ToggleOverlaid;
    case Key::Up: return PlotKey::Up;
    case Key::Down: return PlotKey::Down;
    case Key::None:
    case Key::E:
    case Key::Q: return std::nullopt;
  }
  return std::nullopt;
}

std::vector<DialogForm> OpenDialogForms() {
  DialogForm logs{"Log files", {}};
  for (const std::uint8_t form : format::kLogForms) logs.Endings.emplace_back(format::ExtensionText(form));
  return {std::move(logs), DialogForm{"All files", {}}};
}

std::string WithExportEnding(const std::string& path) {
  const std::string_view ending = kExportEnding;
  const bool ends = path.size() >= ending.size() &&
                    std::equal(ending.begin(), ending.end(), path.end() - static_cast<std::ptrdiff_t>(ending.size()),
                               [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  return ends ? path : path + std::string(ending);
}

std::string ExportFailedText(const std::string& path) { return path + " could not be written."; }

TimersNeeded TimersFor(const ViewerSession& session) { return {session.Following(), session.IndexingNow()}; }

}  // namespace viewer
