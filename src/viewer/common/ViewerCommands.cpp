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

// Each key's name, in Key's order.
constexpr std::string_view kKeyNames[] = {"", "+", "+", "-", "Left", "Right", "Home",
                                          "End", "Up", "Down", "E", "F", "O", "Q"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Q) + 1);

// What the keys the plot takes do there.
constexpr std::pair<Key, PlotKey> kPlotKeys[] = {
    {Key::Plus, PlotKey::ZoomIn},   {Key::Equals, PlotKey::ZoomIn}, {Key::Minus, PlotKey::ZoomOut},
    {Key::Left, PlotKey::PanLeft},  {Key::Right, PlotKey::PanRight}, {Key::Home, PlotKey::Start},
    {Key::End, PlotKey::End},       {Key::F, PlotKey::ShowAll},      {Key::O, PlotKey::ToggleOverlaid},
    {Key::Up, PlotKey::Up},         {Key::Down, PlotKey::Down}};

}  // namespace

std::string KeyText(const KeyChord& chord) {
  if (chord.Empty()) return {};
  std::string text;
  if (chord.Control) text += "Ctrl+";
  if (chord.Shift) text += "Shift+";
  return text + std::string(kKeyNames[static_cast<std::size_t>(chord.Pressed)]);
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
  for (const auto& [pressed, action] : kPlotKeys) {
    if (pressed == key) return action;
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

}  // namespace viewer
