#pragma once

#include <windows.h>

#include "platform/Env.h"

namespace platform::win32 {

// What an open handle leads to (FactsOf for a name opens one).
FileFacts FactsOfHandle(HANDLE handle);

}  // namespace platform::win32
