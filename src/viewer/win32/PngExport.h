#pragma once

// A picture written as a PNG file through the system's image codecs.

#include <cstdint>
#include <string>

namespace viewer::win32 {

// `pixels`: `height` rows of `width` pixels from the top, each 0x..RRGGBB
// (a 32-bit DIB's; the top byte is not looked at). Written as 24-bit RGB
// to `path` (UTF-8), replacing what was there. False when the file could
// not be written. COM must be initialised on the calling thread.
bool WritePng(const std::string& path, int width, int height, const std::uint32_t* pixels);

}  // namespace viewer::win32
