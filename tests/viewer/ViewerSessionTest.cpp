// The session against the indexing worker's end: whichever of the window's
// timers takes in the worker's last blocks, the plot is drawn again with
// them, and nothing is left marked as not read yet.

#include <gtest/gtest.h>

#include <string>

#include "platform/Env.h"
#include "platform/Event.h"
#include "recording/Recording.h"
#include "recording/RecordingFiles.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"
#include "viewer/common/Decimation.h"
#include "viewer/common/ViewerSession.h"

namespace {

using namespace viewer;
using namespace recording_test;

// The worker ends between two ticks of the indexing timer, and the poll's
// timer comes first: the poll takes the last blocks and ends the worker,
// and the indexing timer stops with it. A Raw file's length is known all
// along; a text file's was an estimate until then.
TEST(ViewerSession, APollThatTakesTheIndexingsLastBlocksHasThePlotDrawnAgain) {
  testing_support::ScratchDirectory scratch;
  for (const std::uint8_t form : {format::lfRaw, format::lfSingleSample}) {
    SCOPED_TRACE(format::FormName(form));
    // More than is read at once: read on the worker.
    const std::size_t perWord = LogBytes(form, ScanWords(1000), 4096).size() / 1000;
    const auto words = ScanWords(static_cast<std::size_t>(Recording::kInlineGrowthBytes / perWord + 1000));
    const std::string bytes = LogBytes(form, words, 4096);
    ASSERT_GT(bytes.size(), Recording::kInlineGrowthBytes);
    WriteFile(LogName(form), bytes);
    platform::Event ended(platform::Event::Mode::ManualReset);
    ViewerSession session(platform::DefaultEnv(), recording::IndexingHooks{.Ended = [&] { ended.Set(); }});
    ASSERT_TRUE(session.Open((scratch.Path() / LogName(form)).string())) << session.StatusText();
    ASSERT_TRUE(session.IndexingNow());
    ASSERT_TRUE(ended.WaitFor(testing_support::kHangDeadline)) << "the indexing never ended";

    EXPECT_TRUE(session.Poll()) << "the plot is not drawn again";
    EXPECT_FALSE(session.IndexingNow());
    EXPECT_EQ(session.StatusText().find("indexing"), std::string::npos) << session.StatusText();
    const PlotControl& plot = session.Plot();
    const Recording& shown = *plot.Shown();
    EXPECT_EQ(shown.WordCount(), ExpectedSamples(form, words, 4096).size());
    EXPECT_EQ(plot.First(), 0u);
    EXPECT_EQ(plot.Last(), shown.WordCount()) << "the view did not follow the indexed length";
    const DecimatedView view = Decimate(shown, plot.First(), plot.Last(), 900);
    for (unsigned column = 0; column < 900; ++column) ASSERT_FALSE(view.Loading[column]) << "column " << column;
  }
}

}  // namespace
