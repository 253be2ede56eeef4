#include <langinfo.h>
#include <locale.h>

#include "platform/TextConversions.h"

namespace platform {

char UserDecimalSeparator() {
  // The user's numeric conventions without touching the process's locale,
  // which the rest of the program keeps as "C".
  const locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return '.';
  const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
  // A multi-byte separator cannot be typed into a one-byte rate text.
  const char separator = radix != nullptr && radix[0] != '\0' && radix[1] == '\0' ? radix[0] : '.';
  ::freelocale(user);
  return separator;
}

}  // namespace platform
