#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace recording {

// The four kinds of log file a recording can be.
enum class RecordingForm : std::uint8_t { Raw, SingleSample, AllChannels, ClearAll };

// The form that a file's name claims by its ending, if any.
std::optional<RecordingForm> FormFromFileName(std::string_view fileName);

// The logger's format code of a form, for its name ending and header line.
std::uint8_t LogFormatCode(RecordingForm form);

// "Raw", "Single Sample", ...: for messages and the window's title.
std::string_view FormName(RecordingForm form);

// The text form whose header line `contents` begins with, if any: used to
// say what a file really is when its name and contents disagree.
std::optional<RecordingForm> TextFormFromHeader(std::string_view contents);

}  // namespace recording
