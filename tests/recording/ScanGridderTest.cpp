// The grid's rule on word sequences written out by hand: cells, missing
// marks, invalid and stray words with their scans, and the totals, for the
// whole grid and for a range of it, whatever the block's size; and the
// whole-scan path held to the rule word by word on random recordings.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "LogLines.h"
#include "recording/ScanGridder.h"

namespace recording_test {
namespace {

// What a sink was handed, a scan a row, "." for a missing cell.
struct GridSeen : recording::GridSink {
  // Set by the test before any word goes in: Scans cuts the flat counts into rows by it and checks
  // the sizes handed over against it.
  unsigned Channels = 0;
  std::vector<std::string> Rows;
  std::uint64_t FirstScan = 0;
  // Falls to false at the first bad call and stays so, since each check is joined with the result
  // so far.
  bool ScansInOrder = true;
  std::vector<std::string> Losses;  // "invalid 3 (0x1234) in 1", "stray 5 ch 6 in 0"
  // Stays empty until End is called, so a gridder that never ends the sink is told apart from one
  // with totals of 0.
  std::optional<recording::GridTotals> Totals;

  void Scans(std::uint64_t first, std::size_t scans, std::span<const std::int16_t> counts,
             std::span<const std::uint8_t> missing) override {
    if (Rows.empty()) FirstScan = first;
    // A block must begin where the rows so far stop: with FirstScan 1 and two rows held, the next
    // first must be 3. This has to run before the loop below adds rows.
    ScansInOrder = ScansInOrder && first == FirstScan + Rows.size() && counts.size() == scans * Channels &&
                   missing.size() == counts.size();
    for (std::size_t s = 0; s < scans; ++s) {
      std::string row;
      for (unsigned c = 0; c < Channels; ++c) {
        // Cells lie scan after scan: with 3 channels, scan 1's channel 2 is at 1 * 3 + 2 = 5.
        const std::size_t at = s * Channels + c;
        if (!row.empty()) row += ' ';
        // A missing cell must also hold a count of 0. One that doesn't shows as "?", which no row
        // in the table of cases has, so the comparison fails.
        row += missing[at] != 0 ? (counts[at] == 0 ? "." : "?") : std::to_string(counts[at]);
      }
      Rows.push_back(row);
    }
  }
  // Invalid and stray words go into one list, so their order among each other is compared too. The
  // payload is written in decimal, as P is.
  void Invalid(const recording::InvalidWord& w) override {
    Losses.push_back("invalid " + std::to_string(w.Word) + " (" + std::to_string(w.Payload) + ") in " +
                     std::to_string(w.Scan));
  }
  void Stray(const recording::StrayWord& w) override {
    Losses.push_back("stray " + std::to_string(w.Word) + " ch " + std::to_string(w.Channel) + " = " +
                     std::to_string(w.Counts) + " in " + std::to_string(w.Scan));
  }
  void End(const recording::GridTotals& totals) override { Totals = totals; }
};

// Word sequences: a valid word V(channel, counts), an invalid one I.
std::uint32_t V(unsigned channel, int counts) { return Valid(channel, counts); }
constexpr std::uint32_t I = kInvalidWord;
// The payload is the word without its top bit.
constexpr std::uint32_t kPayload = kInvalidWord & 0x7FFFFFFFu;
const std::string P = std::to_string(kPayload);

TEST(ScanGridder, PlacesWordsByTheRule) {
  const struct {
    const char* What;
    unsigned W;
    // A word's place in this list is its number in Losses. A scan ends where a valid channel is
    // not above the one before: channels 0 2 1 2 0 1 2 give the scans 0 2, 1 2 and 0 1 2.
    std::vector<std::uint32_t> Words;
    std::uint64_t First = 0;
    // Empty means up to the end. With First 1 and Count 2, scans 1 and 2 are wanted; words and
    // scans keep their numbers from the start of the recording, and losses in other scans are
    // neither listed nor totalled.
    std::optional<std::uint64_t> Count;
    std::vector<std::string> Rows;
    std::vector<std::string> Losses;
    // MissingAtTheEnd is the part of MissingCells that follows the last scan's last placed word:
    // "8 . . . . . . ." gives 7, while a last scan of ". 3 4" gives 0.
    recording::GridTotals Totals;  // Scans, MissingCells, InvalidWords, StrayWords, MissingAtTheEnd
  } cases[] = {
      {"one channel", 1, {V(0, 1), V(0, 2), V(0, -3)}, 0, {}, {"1", "2", "-3"}, {}, {3, 0, 0, 0, 0}},
      {"three channels, whole", 3, {V(0, 1), V(1, 2), V(2, 3), V(0, 4), V(1, 5), V(2, 6)}, 0, {},
       {"1 2 3", "4 5 6"}, {}, {2, 0, 0, 0, 0}},
      {"eight channels", 8, {V(0, 0), V(1, 1), V(2, 2), V(3, 3), V(4, 4), V(5, 5), V(6, 6), V(7, 7), V(0, 8)}, 0, {},
       {"0 1 2 3 4 5 6 7", "8 . . . . . . ."}, {}, {2, 7, 0, 0, 7}},
      {"invalid words take no cell, in the scan of the word before", 3,
       {I, V(0, 1), V(1, 2), I, V(2, 3), V(0, 4), I}, 0, {},
       {"1 2 3", "4 . ."},
       {"invalid 0 (" + P + ") in 0", "invalid 3 (" + P + ") in 0", "invalid 6 (" + P + ") in 1"},
       {2, 2, 3, 0, 2}},
      {"a break skips channels", 3, {V(0, 1), V(2, 3), V(1, 5), V(2, 6), V(0, 7), V(1, 8), V(2, 9)}, 0, {},
       {"1 . 3", ". 5 6", "7 8 9"}, {}, {3, 2, 0, 0, 0}},
      {"a repeated channel begins a scan", 3, {V(0, 1), V(1, 2), V(1, 3), V(2, 4)}, 0, {}, {"1 2 .", ". 3 4"}, {},
       {2, 2, 0, 0, 0}},
      {"a stray word leaves the scan as it was", 3, {V(0, 1), V(5, 9), V(1, 2), V(2, 3), V(7, 8), V(0, 4)}, 0, {},
       {"1 2 3", "4 . ."}, {"stray 1 ch 5 = 9 in 0", "stray 4 ch 7 = 8 in 0"}, {2, 2, 0, 2, 2}},
      {"the stray channel W itself", 3, {V(0, 1), V(1, 2), V(2, 3), V(3, 4), V(0, 5), V(1, 6), V(2, 7)}, 0, {},
       {"1 2 3", "5 6 7"}, {"stray 3 ch 3 = 4 in 0"}, {2, 0, 0, 1, 0}},
      {"words before the first scan's channel 0", 3, {V(2, 3), V(0, 4), V(1, 5), V(2, 6)}, 0, {},
       {". . 3", "4 5 6"}, {}, {2, 2, 0, 0, 0}},
      {"strays before the first valid word of the scan", 2, {V(4, 1), I, V(1, 2), V(0, 3)}, 0, {}, {". 2", "3 ."},
       {"stray 0 ch 4 = 1 in 0", "invalid 1 (" + P + ") in 0"}, {2, 2, 1, 1, 1}},
      {"a cut last scan", 3, {V(0, 1), V(1, 2), V(2, 3), V(0, 4), V(1, 5)}, 0, {}, {"1 2 3", "4 5 ."}, {},
       {2, 1, 0, 0, 1}},
      {"a range in the middle", 2, {V(0, 1), V(1, 2), V(0, 3), I, V(5, 0), V(0, 5), V(1, 6), V(0, 7), I, V(1, 8)},
       1, 2, {"3 .", "5 6"}, {"invalid 3 (" + P + ") in 1", "stray 4 ch 5 = 0 in 1"}, {2, 1, 1, 1, 0}},
      {"a range to the end", 2, {V(0, 1), V(1, 2), V(0, 3), V(1, 4), V(0, 5)}, 1, {}, {"3 4", "5 ."}, {},
       {2, 1, 0, 0, 1}},
      {"a range past the end", 2, {V(0, 1), V(1, 2)}, 3, 2, {}, {}, {0, 0, 0, 0, 0}},
      {"no valid word", 2, {I, I}, 0, {}, {}, {"invalid 0 (" + P + ") in 0", "invalid 1 (" + P + ") in 0"},
       {0, 0, 2, 0, 0}},
      {"no word in the scan", 1, {V(3, 1), V(4, 2)}, 0, {}, {}, {"stray 0 ch 3 = 1 in 0", "stray 1 ch 4 = 2 in 0"},
       {0, 0, 0, 2, 0}},
  };
  for (const auto& c : cases) {
    // The first three sizes make blocks fill up within a case; 1000 is more than any case has
    // words, so there the rows depend on what Finish hands over.
    for (const std::size_t block : {1u, 2u, 3u, 1000u}) {
      SCOPED_TRACE(std::string(c.What) + ", blocks of " + std::to_string(block));
      GridSeen seen;
      seen.Channels = c.W;
      recording::ScanGridder gridder(c.W, seen, c.First, c.Count, block);
      const std::vector<std::uint8_t> bytes = Bytes(c.Words);
      // In pieces of 3 words, as reads end anywhere.
      for (std::size_t at = 0; at < bytes.size(); at += 12) {
        // A word is 4 bytes, so 12 bytes are 3 words and no piece cuts a word. The min shortens
        // the last piece: 7 words go in as 12, 12 and 4 bytes.
        gridder.AddRaw(std::span(bytes).subspan(at, std::min<std::size_t>(12, bytes.size() - at)));
      }
      const recording::GridTotals totals = gridder.Finish();
      EXPECT_EQ(seen.Rows, c.Rows);
      EXPECT_TRUE(seen.ScansInOrder);
      // Without rows FirstScan is still 0, whatever c.First is, as in the range past the end that
      // begins at scan 3.
      if (!seen.Rows.empty()) {
        EXPECT_EQ(seen.FirstScan, c.First);
      }
      EXPECT_EQ(seen.Losses, c.Losses);
      // Asserted, as the loop below dereferences Totals. What Finish returns and what the sink was
      // handed must both match the case.
      ASSERT_TRUE(seen.Totals.has_value());
      for (const recording::GridTotals& t : {totals, *seen.Totals}) {
        EXPECT_EQ(t.Scans, c.Totals.Scans);
        EXPECT_EQ(t.MissingCells, c.Totals.MissingCells);
        EXPECT_EQ(t.InvalidWords, c.Totals.InvalidWords);
        EXPECT_EQ(t.StrayWords, c.Totals.StrayWords);
        EXPECT_EQ(t.MissingAtTheEnd, c.Totals.MissingAtTheEnd);
      }
    }
  }
}

// Whole scans for the most part, as a board sends them, broken now and then
// by each thing the rule has a case for.
std::vector<std::uint32_t> RandomRecording(std::mt19937& random, unsigned W, std::size_t words) {
  std::uniform_int_distribution<int> counts(-32768, 32767);
  std::uniform_int_distribution<int> odds(0, 99);
  // Drawn from 0 to 7 whatever W is, so a channel of W or above is a stray; with W 8 none can be.
  std::uniform_int_distribution<unsigned> anyChannel(0, 7);
  std::vector<std::uint32_t> out;
  unsigned next = 0;
  // Counts the words written, not the rolls: a roll that only skips channels adds no word, and the
  // result still has exactly the length asked for.
  while (out.size() < words) {
    const int roll = odds(random);
    if (roll < 3) {
      out.push_back(I | static_cast<std::uint32_t>(counts(random) & 0xFFFF));
    } else if (roll < 5) {
      // next is left alone, so the regular order goes on afterwards as if this word had not been
      // there.
      out.push_back(V(anyChannel(random), counts(random)));  // a break, a repeat or a stray
    } else if (roll < 7) {
      // The remainder keeps next a channel of the grid: with W 3 a draw of 7 gives 1. With W 1 it
      // is always 0 and nothing is skipped.
      next = anyChannel(random) % W;  // channels skipped
    } else {
      out.push_back(V(next, counts(random)));
      next = (next + 1) % W;
    }
  }
  return out;
}

TEST(ScanGridder, WholeScansGiveWhatTheRuleGivesWordByWord) {
  // The one generator runs on through the rounds, so each has its own recording, and the fixed
  // seed lets a failing round be run again.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pieceWords(1, 40);
  for (int round = 0; round < 200; ++round) {
    const unsigned W = 1 + static_cast<unsigned>(round % 8);
    // Sizes 1, 4, 7, 10 and 13. The cycles of 5 and 8 share no factor, so each size meets each W
    // within 40 rounds.
    const std::size_t block = std::size_t{1} + static_cast<std::size_t>(round % 5) * 3;
    // Of every four rounds one starts at scan 3, one stops after 20 scans and two take everything.
    // As 4 divides 8, the late start falls on W 2 and 6, the count on W 3 and 7.
    const std::uint64_t first = round % 4 == 1 ? 3 : 0;
    const std::optional<std::uint64_t> count = round % 4 == 2 ? std::optional<std::uint64_t>(20) : std::nullopt;
    const std::vector<std::uint8_t> bytes = Bytes(RandomRecording(random, W, 400));
    // The same pieces both ways: reads end anywhere.
    std::vector<std::size_t> pieces;
    // The step uses the piece just pushed, so pieces is never empty there. The last piece may
    // reach past the end; the min in the feeding loop trims it.
    for (std::size_t at = 0; at < bytes.size(); at += 4 * pieces.back()) pieces.push_back(pieceWords(random));
    SCOPED_TRACE("round " + std::to_string(round) + ", W " + std::to_string(W));
    GridSeen seen[2];
    recording::GridTotals totals[2];
    // Index 0 holds the word-by-word run, the reference, and index 1 the whole-scan run. Each has
    // its own sink and gridder, so nothing carries over.
    for (const bool wholeScans : {false, true}) {
      GridSeen& s = seen[wholeScans];
      s.Channels = W;
      recording::ScanGridder gridder(W, s, first, count, block, wholeScans);
      std::size_t at = 0;
      for (const std::size_t piece : pieces) {
        const std::size_t n = std::min(4 * piece, bytes.size() - at);
        gridder.AddRaw(std::span(bytes).subspan(at, n));
        at += n;
      }
      totals[wholeScans] = gridder.Finish();
    }
    // The two runs are held only to each other here; what the rule itself gives is pinned by the
    // cases written out above.
    EXPECT_EQ(seen[1].Rows, seen[0].Rows);
    EXPECT_EQ(seen[1].Losses, seen[0].Losses);
    EXPECT_EQ(seen[1].FirstScan, seen[0].FirstScan);
    EXPECT_TRUE(seen[1].ScansInOrder);
    EXPECT_EQ(totals[1].Scans, totals[0].Scans);
    EXPECT_EQ(totals[1].MissingCells, totals[0].MissingCells);
    EXPECT_EQ(totals[1].InvalidWords, totals[0].InvalidWords);
    EXPECT_EQ(totals[1].StrayWords, totals[0].StrayWords);
    EXPECT_EQ(totals[1].MissingAtTheEnd, totals[0].MissingAtTheEnd);
  }
}

}  // namespace
}  // namespace recording_test
