#pragma once

#include <stdexcept>

namespace recording {

// A file that cannot be shown as a recording; the message says why, in
// words for the operator.
class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace recording
