#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One entry of the board list: "[i] name - DeviceID: XXXX", the identifier
// in upper-case hexadecimal of at least four digits. A non-zero
// `nameStatus` replaces the name with "<Error S from BRD_GetName>", S read
// as unsigned.
std::string BoardEntryText(std::int32_t index, std::uint32_t nameStatus, std::string_view name,
                           std::uint32_t deviceId);

// The board list as the board library reports it: one entry per board
// index from 0 to the highest, also for a board whose name cannot be read,
// so that an entry's position is its board index. Empty when there are no
// boards. The entries are in the system's 8-bit encoding (a board's name is
// given in it; the rest is ASCII), for the window to decode.
std::vector<std::string> ReadBoardEntries();

// What the board list needs of a window: its list of boards (DeviceCombo).
// All calls come on the window's own thread.
class BoardListView {
 public:
  // Removes every entry; then nothing is selected.
  virtual void ClearBoards() = 0;
  // Appends one entry (in the system's 8-bit encoding, see ReadBoardEntries).
  virtual void AddBoard(const std::string& entry) = 0;
  // Selects the entry at `index`.
  virtual void SelectBoard(std::int32_t index) = 0;

 protected:
  ~BoardListView() = default;
};

// Fills the window's board list (FormCreate): the list cleared, then
// ReadBoardEntries' entries in order, the first one selected when there is
// one (nothing selected when there are no boards).
void FillBoardList(BoardListView& window);

}  // namespace ui
