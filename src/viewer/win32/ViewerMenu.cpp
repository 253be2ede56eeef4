/*
 * Builds the menu bar and the accelerator table from the command table and maps what they send
 * back to its entries. An item and its accelerator carry the same CommandWord, so CommandOf finds
 * the command the same way for both. kKeys is read in both directions, by KeyOf from the system's
 * code and by VirtualKeyOf from the viewer's name.
 */
#include "viewer/win32/ViewerMenu.h"

#include <utility>
#include <vector>

#include "platform/win32/WideText.h"

namespace viewer::win32 {

namespace {

// The system's key codes in the viewer's names; what each does is
// ViewerCommands'. A key's first code is the one its accelerator takes.
constexpr std::pair<WORD, Key> kKeys[] = {
    {VK_ADD, Key::Plus},   {VK_OEM_PLUS, Key::Equals}, {VK_SUBTRACT, Key::Minus}, {VK_OEM_MINUS, Key::Minus},
    {VK_LEFT, Key::Left},  {VK_RIGHT, Key::Right},     {VK_HOME, Key::Home},      {VK_END, Key::End},
    {VK_UP, Key::Up},      {VK_DOWN, Key::Down},       {'E', Key::E},             {'F', Key::F},
    {'O', Key::O},         {'Q', Key::Q},              {'A', Key::A},             {'B', Key::B},
    {'C', Key::C},         {'M', Key::M},              {'T', Key::T},             {'V', Key::V}};

// Takes the first match, so the order of kKeys counts: Key::Minus gives VK_SUBTRACT, not
// VK_OEM_MINUS. A key without an entry gives 0.
WORD VirtualKeyOf(Key key) {
  for (const auto& [code, named] : kKeys) {
    if (named == key) return code;
  }
  return 0;
}

// The label, and after a tab the key the item's command has.
std::wstring ItemText(const CommandWords& words) {
  std::string text = words.Label;
  if (!words.Chord.Empty()) text += "\t" + KeyText(words.Chord);
  return platform::win32::Widen(text);
}

}  // namespace

Key KeyOf(WPARAM virtualKey) {
  for (const auto& [code, named] : kKeys) {
    if (code == virtualKey) return named;
  }
  return Key::None;
}

const ViewerCommand* CommandOf(WORD word) {
  for (const ViewerCommand& command : Commands()) {
    if (CommandWord(command.Id) == word) return &command;
  }
  return nullptr;
}

MenuHandle MakeMenuBar() {
  const HMENU menus[] = {CreatePopupMenu(), CreatePopupMenu()};
  for (const ViewerCommand& command : Commands()) {
    const HMENU menu = menus[command.Place == Menu::File ? 0 : 1];
    if (command.SeparatorBefore) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, CommandWord(command.Id), ItemText(WordsOn(command, true)).c_str());
  }
  // The bar destroys its menus with itself.
  MenuHandle bar(CreateMenu());
  for (const Menu place : {Menu::File, Menu::View}) {
    AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(menus[place == Menu::File ? 0 : 1]),
                platform::win32::Widen(MenuLabel(place)).c_str());
  }
  return bar;
}

AcceleratorsHandle MakeAccelerators() {
  std::vector<ACCEL> keys;
  for (const ViewerCommand& command : Commands()) {
    const KeyChord& chord = WordsOn(command, true).Chord;
    // Chords of other scopes still show in the menu through ItemText, but get no accelerator, so
    // their keystrokes go on to the window with the focus.
    if (command.Scope != KeyScope::Window || chord.Empty()) continue;
    // Without FVIRTKEY the system would take the code for a character's.
    BYTE flags = FVIRTKEY;
    if (chord.Control) flags |= FCONTROL;
    if (chord.Shift) flags |= FSHIFT;
    keys.push_back(ACCEL{flags, VirtualKeyOf(chord.Pressed), CommandWord(command.Id)});
  }
  return AcceleratorsHandle(CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size())));
}

}  // namespace viewer::win32
