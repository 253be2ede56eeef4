#pragma once

#include <ostream>
#include <vector>

#include "recording/Recording.h"
#include "format/Sample.h"

namespace format {
// Readable samples in failure messages.
inline void PrintTo(const Sample& sample, std::ostream* out) {
  if (sample.Invalid) {
    *out << "invalid";
  } else {
    *out << "ch" << int{sample.Channel} << '=' << sample.Counts;
  }
}
}  // namespace format

namespace recording_test {

// Every sample the recording has indexed, block by block.
inline std::vector<format::Sample> ReadAll(const recording::Recording& file) {
  std::vector<format::Sample> all;
  std::vector<format::Sample> block;
  for (std::size_t i = 0; i < file.Blocks().size(); ++i) {
    file.DecodeBlock(i, block);
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

}  // namespace recording_test
