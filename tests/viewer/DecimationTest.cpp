// The columns drawn are exactly the least and greatest counts of the
// samples in them, whether taken from the index or decoded.

#include <gtest/gtest.h>


#include <algorithm>
#include <string>

#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "recording/ReadSamples.h"
#include "support/ScratchDirectory.h"
#include "viewer/common/Decimation.h"
#include "recording/Recording.h"

namespace {

using viewer::DecimatedView;
using recording::Recording;
using namespace recording_test;

// Every sample looked at one by one.
DecimatedView BruteForce(const std::vector<format::Sample>& samples, std::uint64_t first, std::uint64_t last,
                         unsigned columns) {
  DecimatedView view;
  view.First = first;
  view.Last = last;
  view.Columns = columns;
  for (auto& channel : view.Channels) channel.assign(columns, viewer::ColumnExtent{});
  view.Invalid.assign(columns, 0);
  for (std::uint64_t word = first; word < last; ++word) {
    const auto column = static_cast<std::size_t>((word - first) * columns / (last - first));
    const format::Sample& sample = samples[static_cast<std::size_t>(word)];
    if (sample.Invalid) {
      ++view.Invalid[column];
      continue;
    }
    auto& extent = view.Channels[sample.Channel][column];
    if (!extent.Present) extent = {sample.Counts, sample.Counts, true};
    extent.Min = std::min(extent.Min, sample.Counts);
    extent.Max = std::max(extent.Max, sample.Counts);
  }
  return view;
}

class DecimationForm : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(DecimationForm, MatchesEverySampleLookedAtOneByOne) {
  testing_support::ScratchDirectory scratch;
  // Raw: groups of blocks too, whole within a column and not.
  const std::size_t count = GetParam() == format::lfRaw ? 700'000 : 12'000;
  const auto words = ScanWords(count, 29, 7);
  WriteFile(LogName(GetParam()), LogBytes(GetParam(), words, 500));
  const Recording recording(platform::DefaultEnv(), (scratch.Path() / LogName(GetParam())).string());
  const auto samples = ExpectedSamples(GetParam(), words, 500);
  // Whole file, zoomed in past one sample per column, spans starting and
  // ending inside blocks, columns wider and narrower than a block.
  const struct {
    std::uint64_t First, Last;
    unsigned Columns;
  } spans[] = {{0, count, 1}, {0, count, 7}, {0, count, 640}, {0, count, 1920}, {1, count - 1, 333},
               {300, 1300, 1000}, {1000, 1010, 800}, {5, 9000, 4}, {257, 8191, 50}, {count - 3, count, 2},
               {0, count, 3}, {100, count - 100, 2}};
  for (const auto& span : spans) {
    const auto got = viewer::Decimate(recording, span.First, span.Last, span.Columns);
    const auto want = BruteForce(samples, span.First, span.Last, span.Columns);
    for (unsigned c = 0; c < format::kChannels; ++c) {
      ASSERT_EQ(got.Channels[c], want.Channels[c]) << "channel " << c << " span " << span.First << ".."
                                                   << span.Last << " in " << span.Columns;
    }
    ASSERT_EQ(got.Invalid, want.Invalid) << "span " << span.First << ".." << span.Last;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, DecimationForm, ::testing::ValuesIn(kAllForms), FormTestName);

}  // namespace
