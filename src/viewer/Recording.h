#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewer/MappedFile.h"
#include "recording/RecordingForm.h"
#include "recording/Sample.h"
#include "viewer/SampleBlock.h"
#include "recording/TextLineParsers.h"

namespace viewer {

// One log file opened for viewing: its form (from the name, confirmed by
// the contents), the rate its name gives, and an index of blocks of whole
// samples built in one pass over the mapped file. Samples are numbered in
// acquisition order over all channels; in All Channels a row's values take
// consecutive numbers in channel order.
//
// Only whole samples are ever read: a word or line still being written is
// left for a later Refresh. A line that is not what the logger writes stops
// the reading there; Damage() says where and why, and what came before it
// stays readable.
class Recording {
 public:
  static constexpr std::uint32_t kRawBlockWords = 1024;
  static constexpr std::uint32_t kTextBlockWords = 256;

  // Throws RecordingError when the file cannot be read or is not a
  // recording in the form that its name claims.
  explicit Recording(const QString& path);

  const QString& Path() const { return path_; }
  recording::RecordingForm Form() const { return form_; }
  // Words per second over all channels, when the name carries the rate.
  std::optional<double> Rate() const { return rate_; }

  std::uint64_t WordCount() const { return words_; }
  const std::vector<SampleBlock>& Blocks() const { return blocks_; }
  // The samples of block `index`, in order, into `out` (replaced).
  void DecodeBlock(std::size_t index, std::vector<recording::Sample>& out) const;
  // Sample `word` (less than WordCount()).
  recording::Sample At(std::uint64_t word) const;
  // The block holding sample `word`.
  std::size_t BlockOf(std::uint64_t word) const;

  // Reads what was appended since the last call; true when samples came.
  bool Refresh();
  // Why reading stopped before the end of the file; empty while it reads well.
  const std::string& Damage() const { return damage_; }
  // Bytes past the last whole sample: a word or line not yet complete.
  std::uint64_t PendingBytes() const { return fileSize_ - parsedEnd_; }

 private:
  void CheckHeader();
  void IndexRaw(std::span<const std::uint8_t> bytes);
  void IndexText(std::span<const std::uint8_t> bytes);
  // Parses one data line into `out`; nullptr or what is wrong.
  const char* ParseLine(std::string_view line, std::uint64_t lineIndex, recording::LineSamples& out) const;
  SampleBlock& BlockForNext(std::uint64_t offset, std::uint32_t blockWords);
  void Truncate(std::uint64_t size);

  QString path_;
  recording::RecordingForm form_ = recording::RecordingForm::Raw;
  std::optional<double> rate_;
  MappedFile file_;
  std::uint64_t fileSize_ = 0;
  // Where the data lines begin; 0 for Raw. Until the whole header line is
  // there (a file just created), nothing past it is read.
  std::uint64_t dataStart_ = 0;
  bool headerComplete_ = false;
  std::uint64_t parsedEnd_ = 0;
  std::uint64_t words_ = 0;
  std::uint64_t lines_ = 0;
  std::vector<SampleBlock> blocks_;
  std::string damage_;
};

}  // namespace viewer
