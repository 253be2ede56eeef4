#include "ui/common/BoardList.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "acquisition/Tarnix.h"

namespace ui {
namespace {

constexpr std::uint32_t kNameBufferSize = 260;

}  // namespace

std::string BoardEntryText(std::int32_t index, std::uint32_t nameStatus, std::string_view name,
                           std::uint32_t deviceId) {
  std::array<char, 16> id{};
  std::snprintf(id.data(), id.size(), "%04X", static_cast<unsigned>(deviceId));
  // Appended piece by piece: "literal" + std::string trips GCC 12's
  // -Wrestrict at -O3 (a false alarm) in the Release build for Windows.
  std::string entry = "[";
  entry += std::to_string(index);
  entry += "] ";
  if (nameStatus == 0) {
    entry += name;
  } else {
    entry += "<Error ";
    entry += std::to_string(nameStatus);
    entry += " from BRD_GetName>";
  }
  entry += " - DeviceID: ";
  entry += id.data();
  return entry;
}

std::vector<std::string> ReadBoardEntries() {
  std::vector<std::string> entries;
  const std::int32_t highest = BRD_GetHighestBoardIndex();
  for (std::int32_t i = 0; i <= highest; ++i) {
    std::array<char, kNameBufferSize> name{};
    std::uint32_t length = kNameBufferSize;
    const std::uint32_t status = BRD_GetNameA(i, kNameBufferSize, name.data(), &length);
    // A length beyond the buffer is the library's mistake and is cut to
    // the buffer.
    const std::string_view nameText(name.data(), std::min(length, kNameBufferSize));
    std::uint32_t deviceId = 0;  // shown as 0000 when the query fails
    (void)BRD_GetDeviceID(i, &deviceId);
    entries.push_back(BoardEntryText(i, status, nameText, deviceId));
  }
  return entries;
}

void FillBoardList(BoardListView& window) {
  window.ClearBoards();
  const std::vector<std::string> entries = ReadBoardEntries();
  for (const std::string& entry : entries) window.AddBoard(entry);
  if (!entries.empty()) window.SelectBoard(0);
}

}  // namespace ui
