#include "export/EdfLosses.h"

#include <algorithm>
#include <stdexcept>

namespace logconvert {

void EdfLosses::Invalid(std::uint64_t word, std::uint32_t payload, std::uint64_t scan) {
  AddWord({.What = kInvalid, .Count = 1, .First = word, .Last = word, .FirstScan = scan, .LastScan = scan,
           .Payload = payload});
}

void EdfLosses::Stray(std::uint64_t word, std::uint8_t channel, std::int16_t counts, std::uint64_t scan) {
  AddWord({.What = kStray, .Count = 1, .First = word, .Last = word, .FirstScan = scan, .LastScan = scan,
           .Channel = channel, .Counts = counts});
}

void EdfLosses::AddWord(const Run& run) {
  // Words in a row of one kind share their scan (no valid word moved it
  // on): they make one run.
  if (words_.size() > wordsHead_) {
    Run& last = words_.back();
    if (last.What == run.What && last.Last + 1 == run.First && last.LastScan == run.FirstScan) {
      ++last.Count;
      last.Last = run.First;
      return;
    }
  }
  words_.push_back(run);
}

void EdfLosses::Missing(std::uint64_t scan, unsigned channel) {
  const std::uint64_t cell = scan * channels_ + channel;
  if (!cells_.empty() && cells_.back().Last + 1 == cell) {
    ++cells_.back().Count;
    cells_.back().Last = cell;
    cells_.back().LastScan = scan;
    return;
  }
  cells_.push_back({.What = kMissing, .Count = 1, .First = cell, .Last = cell, .FirstScan = scan, .LastScan = scan,
                    .Channel = static_cast<std::uint8_t>(channel)});
}

ShortText EdfLosses::Text(const Run& run) const {
  ShortText text;
  if (run.What == kMissing) {
    const auto cellText = [&](std::uint64_t cell) {
      text << "scan " << cell / channels_ << ", channel " << cell % channels_;
    };
    if (run.Count == 1) {
      text << "missing cell: ";
      cellText(run.First);
    } else if (run.Last - run.First + 1 == run.Count) {
      text << "missing cells: " << run.Count << " from ";
      cellText(run.First);
    } else {
      text << "missing cells: " << run.Count << " between ";
      cellText(run.First);
      text << " and ";
      cellText(run.Last);
    }
    return text;
  }
  const bool invalid = run.What == kInvalid;
  if (run.Count == 1) {
    text << (invalid ? "invalid word " : "stray word ") << run.First;
    if (invalid) {
      text << ": payload ";
      text.Hex(run.Payload);
    } else {
      text << ": channel " << std::uint64_t{run.Channel} << ", ";
      if (run.Counts < 0) text << "-";
      text << static_cast<std::uint64_t>(run.Counts < 0 ? -run.Counts : run.Counts) << " counts";
    }
  } else if (run.Last - run.First + 1 == run.Count) {
    text << (invalid ? "invalid words: " : "stray words: ") << run.Count << " from word " << run.First;
  } else {
    text << (invalid ? "invalid words: " : "stray words: ") << run.Count << " between words " << run.First
         << " and " << run.Last;
  }
  return text;
}

std::size_t EdfLosses::Size(const Run& run, const EdfTimeline& timeline) const {
  return TalSize(timeline.Onset(run.FirstScan), timeline.Span(run.FirstScan, run.LastScan), Text(run).View());
}

void EdfLosses::Write(const Run& run, const EdfTimeline& timeline, TalWriter& out) const {
  out.Annotation(timeline.Onset(run.FirstScan), timeline.Span(run.FirstScan, run.LastScan), Text(run).View());
}

void EdfLosses::WriteUpTo(std::uint64_t endScan, const EdfTimeline& timeline, std::size_t room,
                          TalWriter& out) {
  for (auto& runs : byKind_) runs.clear();
  byKind_[kMissing].swap(cells_);
  while (wordsHead_ < words_.size() && words_[wordsHead_].FirstScan < endScan) {
    byKind_[words_[wordsHead_].What].push_back(words_[wordsHead_]);
    ++wordsHead_;
  }
  // The words of the scans after the record's came with the grid's block
  // before it, so words_ is seldom empty here: what is written is dropped
  // once it is half of it, so that it holds about a block's words however
  // long the recording (moving the rest costs no more than they did).
  if (wordsHead_ * 2 >= words_.size()) {
    words_.erase(words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(wordsHead_));
    wordsHead_ = 0;
  }

  // A kind past the room on its own is folded whatever the others take,
  // so its runs are sized only until it is past: a record of a broken
  // stretch has hundreds.
  std::array<std::size_t, kKinds> sizes{};
  std::size_t total = 0;
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    for (const Run& run : byKind_[kind]) {
      sizes[kind] += Size(run, timeline);
      if (sizes[kind] > room) break;
    }
    total += sizes[kind];
  }
  // The kind that takes the most room is folded first, until all fit.
  while (total > room) {
    const auto widest = static_cast<std::size_t>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    std::vector<Run>& runs = byKind_[widest];
    if (runs.size() < 2) throw std::logic_error("EDF+ losses past their annotations' room");
    Run summary = runs.front();
    for (const Run& run : runs) {
      if (&run == &runs.front()) continue;
      summary.Count += run.Count;
      summary.First = std::min(summary.First, run.First);
      summary.Last = std::max(summary.Last, run.Last);
      summary.FirstScan = std::min(summary.FirstScan, run.FirstScan);
      summary.LastScan = std::max(summary.LastScan, run.LastScan);
    }
    runs.assign(1, summary);
    total -= sizes[widest];
    sizes[widest] = 0;  // never chosen again
    total += Size(summary, timeline);
  }
  for (const auto& runs : byKind_) {
    for (const Run& run : runs) Write(run, timeline, out);
  }
}

}  // namespace logconvert
