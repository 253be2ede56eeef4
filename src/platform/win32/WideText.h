#pragma once

#include <cstdint>
#include <string>

namespace platform::win32 {

// The program's text is UTF-8; the system's calls take UTF-16.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// The system's description of an error code, without its trailing line end.
std::string Reason(std::uint32_t code);

}  // namespace platform::win32
