#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/MappedFile.h"
#include "recording/RecordingForm.h"
#include "recording/Sample.h"
#include "recording/TextLineParsers.h"
#include "viewer/FileChange.h"
#include "viewer/SampleBlock.h"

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
//
// The file may change under it in every way: cut short, written anew from
// its start, replaced at its path or deleted. Nothing then faults (the
// mapping is read only through copies that stop short at a vanished page),
// Refresh notices and says what happened, and the index is never kept for
// bytes other than those it was built from: a file cut short or rewritten
// is indexed again from its start, a replaced one opened anew.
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

  // Reads what was appended since the last call, or the file again when it
  // was cut short, rewritten or replaced; true when the samples changed.
  // LastChange() and Notice() say what it found. Throws RecordingError when
  // the file or its path cannot be looked at or mapped.
  bool Refresh();
  FileChange LastChange() const { return lastChange_; }
  // What Refresh last found out of the ordinary (the file shrank, was
  // replaced, ...), in words for the operator; empty until then.
  const std::string& Notice() const { return notice_; }
  // False once the file was deleted: what was read stays, nothing more comes.
  bool Following() const { return following_; }
  // Whether the file was cut short, rewritten, replaced or deleted since the
  // last Refresh: what a draw must not go ahead of. Cheap; never throws.
  bool ChangedBeyondGrowth() const;

  // Why reading stopped before the end of the file; empty while it reads well.
  const std::string& Damage() const { return damage_; }
  // Bytes past the last whole sample: a word or line not yet complete.
  std::uint64_t PendingBytes() const { return fileSize_ - parsedEnd_; }

 private:
  // How much of the mapping is copied out and indexed at a time.
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

  FileChange Examine() const;
  bool RefreshFrom(FileChange change);
  // Maps the file as it is now and indexes it from its start. Throws
  // RecordingError when it is not a recording in the form its name claims.
  void ReadFromStart();
  // ReadFromStart, a failure kept as the damage.
  void ReadAgain();
  bool OpenReplacement();
  void Grow(std::uint64_t size);
  void ClearIndex();
  void Mark();
  void CheckHeader();
  void IndexRaw();
  void IndexText();
  // Copies `size` bytes from `offset` of the mapping into `into` and
  // returns those that came; fewer when the file was cut short meanwhile.
  std::span<const std::uint8_t> Copy(std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& into) const;
  // Parses one data line into `out`; nullptr or what is wrong.
  const char* ParseLine(std::string_view line, std::uint64_t lineIndex, recording::LineSamples& out) const;
  SampleBlock& BlockForNext(std::uint64_t offset, std::uint32_t blockWords);

  QString path_;
  std::string filePath_;
  recording::RecordingForm form_ = recording::RecordingForm::Raw;
  std::optional<double> rate_;
  platform::MappedFile file_;
  // The size mapped and read, and some of the bytes read.
  std::uint64_t fileSize_ = 0;
  ReadMarks marks_;
  // Where the data lines begin; 0 for Raw. Until the whole header line is
  // there (a file just created), nothing past it is read.
  std::uint64_t dataStart_ = 0;
  bool headerComplete_ = false;
  std::uint64_t parsedEnd_ = 0;
  std::uint64_t words_ = 0;
  std::uint64_t lines_ = 0;
  std::vector<SampleBlock> blocks_;
  std::string damage_;
  // A copy out of the mapping came back short: the file was cut short.
  mutable bool cutShort_ = false;
  bool following_ = true;
  FileChange lastChange_ = FileChange::None;
  std::string notice_;
  std::vector<std::uint8_t> chunk_;
};

}  // namespace viewer
