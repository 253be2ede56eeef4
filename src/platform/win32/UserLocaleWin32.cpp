#include <windows.h>

#include "platform/TextConversions.h"

namespace platform {

char UserDecimalSeparator() {
  wchar_t separator[8] = {};
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  // A separator beyond one ASCII character cannot be typed into a one-byte rate text.
  if (length != 2 || separator[0] == L'\0' || separator[0] > 0x7F) return '.';
  return static_cast<char>(separator[0]);
}

}  // namespace platform
