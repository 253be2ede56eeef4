#include "recording/AllChannelsOrder.h"

#include <algorithm>

namespace recording {

namespace {

// The row's index of the channel that begins it as one stretch of a scan of
// channels 0 to `last` (the one whose channel before, round the scan, is
// missing); empty when the row is no such stretch, or the whole scan.
std::optional<unsigned> StretchStart(const format::LineSamples& row, unsigned last) {
  std::optional<unsigned> start;
  unsigned present = 0;  // bit c: channel c is in the row
  for (unsigned i = 0; i < row.Count; ++i) {
    if (row.Items[i].Channel > last) return std::nullopt;
    present |= 1u << row.Items[i].Channel;
  }
  for (unsigned i = 0; i < row.Count; ++i) {
    const unsigned channel = row.Items[i].Channel;
    const unsigned before = channel == 0 ? last : channel - 1;
    if ((present & (1u << before)) != 0) continue;
    if (start) return std::nullopt;  // two stretches
    start = i;
  }
  return start;
}

// The row's index of the first channel above `before`; 0 when there is none.
unsigned FirstAbove(const format::LineSamples& row, int before) {
  unsigned first = 0;
  while (first < row.Count && static_cast<int>(row.Items[first].Channel) <= before) ++first;
  return first == row.Count ? 0 : first;
}

// The channel after `channel` in a scan of 0 to `last`.
unsigned After(unsigned channel, unsigned last) { return channel >= last ? 0 : channel + 1; }

// The channel read last when the row is read from its `first`th value.
unsigned EndFrom(const format::LineSamples& row, unsigned first) {
  return row.Items[(first + row.Count - 1) % row.Count].Channel;
}

}  // namespace

AllChannelsOrder::AllChannelsOrder(RecordingTally& tally) : tally_(tally) { after_.reserve(kHeldRows); }

void AllChannelsOrder::Row(const format::LineSamples& row, std::uint64_t line) {
  if (row.Count == 0) return;
  // The values are in channel order, each channel once.
  highest_ = std::max(highest_, static_cast<int>(row.Items[row.Count - 1].Channel));
  Next(Line{row, line});
}

void AllChannelsOrder::Invalid(std::uint64_t line) { Next(Line{format::LineSamples{}, line}); }

void AllChannelsOrder::Finish() {
  while (held_) {
    // A last row was cut by the file's end, where its buffer ended: as it
    // came, it is one stretch of the scan.
    const bool last = std::none_of(after_.begin(), after_.end(), [](const Line& l) { return l.Row.Count > 0; });
    Settle(nullptr, last);
  }
}

unsigned AllChannelsOrder::ScanLast() const {
  const int known = tally_.ScanLastSoFar();
  return static_cast<unsigned>(known >= 0 ? known : std::max(highest_, 0));
}

bool AllChannelsOrder::Whole(const format::LineSamples& row) const {
  const unsigned last = ScanLast();
  return row.Count == last + 1 && row.Items[row.Count - 1].Channel == last;
}

void AllChannelsOrder::Next(const Line& line) {
  if (held_) {
    if (line.Row.Count == 0 || Whole(line.Row)) {
      after_.push_back(line);
      if (after_.size() >= kHeldRows) Settle(nullptr, false);
      return;
    }
    Settle(&line.Row, false);
    // What was held after it may have held a row in turn.
    if (held_) {
      Next(line);
      return;
    }
  }
  Take(line);
}

void AllChannelsOrder::Take(const Line& line) {
  if (line.Row.Count == 0) {
    tally_.Add(format::Sample{0, 0, true}, line.Number);
    return;
  }
  const format::LineSamples& row = line.Row;
  const WordPlace first{tally_.Words(), line.Number};
  const unsigned last = ScanLast();
  const bool whole = Whole(row);
  const int before = tally_.LastChannel();
  const std::optional<unsigned> stretch = whole ? std::nullopt : StretchStart(row, last);
  const bool stretchInStep =
      stretch && before >= 0 && row.Items[*stretch].Channel == After(static_cast<unsigned>(before), last);

  if (open_ && !whole) {
    open_ = false;
    if (before < 0) {
      // The first row: it starts where its stretch starts.
      Feed(row, stretch.value_or(0), line.Number, first);
      return;
    }
    if (stretch && !stretchInStep) {
      // The whole rows before started mid-scan, where this row's stretch says.
      const unsigned channel = row.Items[*stretch].Channel;
      tally_.Realign(channel == 0 ? last : channel - 1);
      start_ = MidScanStart{channel, first};
      Feed(row, *stretch, line.Number, first);
      return;
    }
  }
  const WordPlace earliest = runStart_.value_or(first);
  if (stretch && !stretchInStep && before >= 0) {
    held_ = line;
    heldEarliest_ = earliest;
    return;
  }
  Feed(row, FirstAbove(row, before), line.Number, earliest);
  if (!whole) {
    runStart_.reset();
  } else if (!runStart_ && !open_) {
    runStart_ = first;
  }
}

void AllChannelsOrder::Settle(const format::LineSamples* resolver, bool asStretch) {
  const Line line = *held_;
  held_.reset();
  const format::LineSamples& row = line.Row;
  const unsigned last = ScanLast();
  const int before = tally_.LastChannel();
  const unsigned inStep = FirstAbove(row, before);
  unsigned first = inStep;
  const std::optional<unsigned> stretch = StretchStart(row, last);
  if (asStretch && stretch) first = *stretch;
  // Read as its stretch when the resolver goes on with that scan, and not
  // with the one the row read in step ends in.
  if (resolver != nullptr) {
    const std::optional<unsigned> next = StretchStart(*resolver, last);
    if (stretch && next) {
      const unsigned nextChannel = resolver->Items[*next].Channel;
      if (nextChannel == After(EndFrom(row, *stretch), last) && nextChannel != After(EndFrom(row, inStep), last)) {
        first = *stretch;
      }
    }
  }
  Feed(row, first, line.Number, heldEarliest_);
  runStart_.reset();
  // Each goes the usual way: one of them may be held in turn.
  std::vector<Line> after;
  after.swap(after_);
  for (const Line& held : after) Next(held);
  if (after_.empty()) {
    after.clear();
    after_.swap(after);  // keeps its room
  }
}

void AllChannelsOrder::Feed(const format::LineSamples& row, unsigned first, std::uint64_t line, const WordPlace& earliest) {
  for (unsigned i = 0; i < row.Count; ++i) tally_.Add(row.Items[(first + i) % row.Count], line, earliest);
}

}  // namespace recording
