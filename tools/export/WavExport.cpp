/*
 * Builds the whole WAV header in memory and writes it in the constructor, then streams the counts
 * behind it with one block of delay. Scans writes the block it held before and keeps the new one;
 * End writes the last block, with or without its final scan, and then goes back to fill in the
 * sizes. Those sizes come from frames_, which WriteCounts advances, and from the offsets the
 * constructor noted, so End has to come once, after the last Scans.
 */
#include "export/WavExport.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "ToolError.h"
#include "export/ExportText.h"

namespace logconvert {
namespace {

static_assert(std::endian::native == std::endian::little, "the counts are written as they lie in memory");

constexpr std::uint64_t kRiffSizeAt = 4;
constexpr std::uint64_t kJunkAt = 12;
// The payload of JUNK and of ds64 alike: 8 + 8 + 8 + 4 = 28. With its 8-byte chunk head it fills
// offsets 12 to 47, so "fmt " starts at 48 in both forms of the file.
constexpr std::uint32_t kDs64Bytes = 28;  // RIFF size, data size, frames (8 each), table length (4)

void Put(std::vector<std::uint8_t>& to, std::string_view text) { to.insert(to.end(), text.begin(), text.end()); }
void Put16(std::vector<std::uint8_t>& to, std::uint32_t v) {
  for (int b = 0; b < 2; ++b) to.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}
// Takes 64 bits so that sizes can be passed without a cast, but keeps only the low 32.
void Put32(std::vector<std::uint8_t>& to, std::uint64_t v) {
  for (int b = 0; b < 4; ++b) to.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}
void Put64(std::vector<std::uint8_t>& to, std::uint64_t v) {
  for (int b = 0; b < 8; ++b) to.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}

// The rate in the header: the nearest whole number of Hz, at least 1.
std::uint32_t HeaderRate(double rate) {
  // Written as a negation so that NaN is refused too. From 4294967295.5 up, rounding would give
  // 2^32, which the 32-bit field cannot hold; 0.5 itself rounds up to 1.
  if (!(rate >= 0.5) || rate >= 4294967295.5) {
    throw UsageError("-f wav: a per-channel rate of " + NumberText(rate) +
                     " Hz has no whole number of Hz for a WAV header");
  }
  return static_cast<std::uint32_t>(std::llround(rate));
}

// One count is the full scale over 32768: at 10 V, about 0.000305 V.
std::string Comment(const recording::GridSettings& s, std::uint32_t headerRate) {
  std::string text = "Counts of " + AsciiRange(s.Range) + " (" + (s.Differential ? "differential" : "single-ended") +
                     "): volts = counts * " + NumberText(s.FullScaleVolts / 32768.0) + " (full scale " +
                     NumberText(s.FullScaleVolts) + " V at 32768 counts). Rate: " + NumberText(s.SampleRate()) +
                     " Hz per channel";
  if (static_cast<double>(headerRate) != s.SampleRate()) text += " (the header's " + std::to_string(headerRate) + " Hz rounded)";
  text += ", " + NumberText(s.WordRate) + " words/s. Start: " + StartText(s) + ". Source: " + s.SourceFile + ".";
  return text;
}

}  // namespace

WavExport::WavExport(platform::OutputFile& out, const recording::GridSettings& settings,
                     const ExportOptions& options)
    : out_(out), options_(options), channels_(settings.Channels) {
  const std::uint32_t rate = HeaderRate(settings.SampleRate());
  if (static_cast<double>(rate) != settings.SampleRate()) {
    options_.Notes->Note("the WAV header gives " + std::to_string(rate) + " Hz, the nearest whole number to the " +
                         NumberText(settings.SampleRate()) + " Hz per channel recorded (in its comment)");
  }
  const std::uint32_t block = 2 * channels_;
  std::vector<std::uint8_t> h;
  Put(h, "RIFF");
  Put32(h, 0);
  Put(h, "WAVE");
  // Room for ds64, should the file pass 4 GiB.
  Put(h, "JUNK");
  // Readers skip JUNK, so the reserved zeros do no harm if the file stays plain RIFF.
  Put32(h, kDs64Bytes);
  h.resize(h.size() + kDs64Bytes, 0);
  Put(h, "fmt ");
  Put32(h, 16);
  Put16(h, 1);  // PCM
  Put16(h, channels_);
  Put32(h, rate);
  Put32(h, std::uint64_t{rate} * block);
  Put16(h, block);
  Put16(h, 16);
  std::string comment = Comment(settings, rate);
  comment.push_back('\0');
  // RIFF chunks start at even offsets. A text of 200 characters is 201 bytes with its NUL and gets
  // a second one, making 202; both are counted in the ICMT size.
  if (comment.size() % 2 != 0) comment.push_back('\0');
  Put(h, "LIST");
  // The list's size covers "INFO" (4), the ICMT head (8) and the text.
  Put32(h, 4 + 8 + comment.size());
  Put(h, "INFO");
  Put(h, "ICMT");
  Put32(h, comment.size());
  Put(h, comment);
  Put(h, "data");
  dataSizeAt_ = h.size();
  Put32(h, 0);
  headerBytes_ = h.size();
  out_.Write(h);
}

void WavExport::WriteCounts(std::span<const std::int16_t> counts) {
  // Nothing is held yet at the first Scans, nor at End when no scan came.
  if (counts.empty()) return;
  out_.Write({reinterpret_cast<const std::uint8_t*>(counts.data()), counts.size_bytes()});
  frames_ += counts.size() / channels_;
}

void WavExport::Scans(std::uint64_t, std::size_t scans, std::span<const std::int16_t> counts,
                      std::span<const std::uint8_t> missing) {
  // An empty block must not displace the held one, whose last scan End may still have to drop.
  if (scans == 0) return;
  WriteCounts(heldCounts_);
  heldCounts_ = counts;
  heldMissing_ = missing;
}

void WavExport::End(const recording::GridTotals& totals) {
  std::uint64_t lost = totals.MissingCells;
  if (!heldCounts_.empty() && totals.MissingAtTheEnd > 0) {
    // With 4 channels and 12 held counts, lastAt is 8: the first two scans are written and the
    // third is dropped. The missing flags run parallel to the counts, so the same index serves
    // both.
    const std::size_t lastAt = heldCounts_.size() - channels_;
    // Missing cells of the dropped scan never reach the file as zeros, so they are taken off the
    // loss.
    lost -= static_cast<std::uint64_t>(std::count(heldMissing_.begin() + static_cast<std::ptrdiff_t>(lastAt),
                                                  heldMissing_.end(), 1));
    WriteCounts(heldCounts_.first(lastAt));
    const unsigned had = channels_ - totals.MissingAtTheEnd;
    options_.Notes->Note("the last scan, cut short by the end of the recording after " + std::to_string(had) +
                         (had == 1 ? " channel" : " channels") + " of " + std::to_string(channels_) +
                         ", is left out of the WAV");
  } else {
    WriteCounts(heldCounts_);
  }
  heldCounts_ = {};
  heldMissing_ = {};
  if (lost > 0) {
    options_.Notes->Loss(std::to_string(lost) +
                         (lost == 1 ? " cell of the grid had no word (a break in the channel sequence): it holds"
                                    : " cells of the grid had no word (breaks in the channel sequence): they hold") +
                         " 0 in the WAV, which cannot mark a gap");
  }
  const std::uint64_t dataBytes = frames_ * 2 * channels_;
  // The RIFF size leaves out its own first 8 bytes, the tag and the size field. For 1000 scans of
  // 2 channels, dataBytes is 4000 and riffSize is headerBytes_ + 3992.
  const std::uint64_t riffSize = headerBytes_ - 8 + dataBytes;
  std::vector<std::uint8_t> patch;
  if (riffSize <= options_.WavRf64Above) {
    Put32(patch, riffSize);
    out_.WriteAt(kRiffSizeAt, patch);
    patch.clear();
    Put32(patch, dataBytes);
    out_.WriteAt(dataSizeAt_, patch);
    return;
  }
  Put(patch, "RF64");
  // In RF64, 0xFFFFFFFF in a 32-bit size field sends the reader to ds64 for the real value; the
  // data chunk's size gets the same mark below.
  Put32(patch, 0xFFFFFFFFu);
  out_.WriteAt(0, patch);
  patch.clear();
  Put(patch, "ds64");
  Put32(patch, kDs64Bytes);
  Put64(patch, riffSize);
  Put64(patch, dataBytes);
  Put64(patch, frames_);
  // The table of further chunk sizes is empty.
  Put32(patch, 0);
  out_.WriteAt(kJunkAt, patch);
  patch.clear();
  Put32(patch, 0xFFFFFFFFu);
  out_.WriteAt(dataSizeAt_, patch);
}

}  // namespace logconvert
