#pragma once

#include <string>

#include "recording/RecordingForm.h"

namespace logconvert {

// "a Raw log", "an All Channels log": a form named in a message.
inline std::string ALog(recording::RecordingForm form) {
  return (form == recording::RecordingForm::AllChannels ? "an " : "a ") + std::string(recording::FormName(form)) +
         " log";
}

}  // namespace logconvert
