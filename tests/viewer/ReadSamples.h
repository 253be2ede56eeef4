#pragma once

#include <ostream>
#include <vector>

#include "viewer/Recording.h"
#include "viewer/Sample.h"

namespace viewer {
// Readable samples in failure messages.
inline void PrintTo(const Sample& sample, std::ostream* out) {
  if (sample.Invalid) {
    *out << "invalid";
  } else {
    *out << "ch" << int{sample.Channel} << '=' << sample.Counts;
  }
}
}  // namespace viewer

namespace viewer_test {

// Every sample the recording has indexed, block by block.
inline std::vector<viewer::Sample> ReadAll(const viewer::Recording& recording) {
  std::vector<viewer::Sample> all;
  std::vector<viewer::Sample> block;
  for (std::size_t i = 0; i < recording.Blocks().size(); ++i) {
    recording.DecodeBlock(i, block);
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

}  // namespace viewer_test
