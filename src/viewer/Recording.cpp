#include "viewer/Recording.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string_view>

#include "logging/LogFormat.h"
#include "logging/SampleWord.h"
#include "platform/FileError.h"
#include "recording/FileNameRate.h"
#include "viewer/RecordingError.h"

namespace viewer {

namespace {

namespace SampleWord = logging::SampleWord;

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::uint32_t WordAt(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

recording::Sample Decode(std::uint32_t word) {
  if (SampleWord::IsInvalid(word)) return recording::Sample{0, 0, true};
  return recording::Sample{SampleWord::Counts(word), static_cast<std::uint8_t>(SampleWord::Channel(word)), false};
}

// "a Raw log", "an All Channels log".
std::string ALog(recording::RecordingForm form) {
  return (form == recording::RecordingForm::AllChannels ? "an " : "a ") + std::string(recording::FormName(form)) + " log";
}

std::string ExpectedEndings() {
  std::string endings;
  for (auto form : {recording::RecordingForm::Raw, recording::RecordingForm::SingleSample, recording::RecordingForm::AllChannels,
                    recording::RecordingForm::ClearAll}) {
    if (!endings.empty()) endings += ", ";
    endings += "\"";
    endings += logging::ExtensionText(recording::LogFormatCode(form)).substr(1);
    endings += "\"";
  }
  return endings;
}

platform::MappedFile Open(const std::string& path) {
  try {
    return platform::MappedFile(path);
  } catch (const platform::FileError& error) {
    throw RecordingError(error.what());
  }
}

}  // namespace

// Why the mapping is read through copies (MappedFile::Read) and never in
// place: another program may cut the file short at any moment, and a page
// of a shared mapping past the new end faults (SIGBUS) when touched. A
// check of the size before each read cannot close that window; a copy
// that stops short at a vanished page does, and it is one place to prove.
// Drawing cannot keep off the file either, since zooming in decodes the
// blocks at the columns' borders. The copies are in pieces of a megabyte
// for indexing and of one block for drawing, so their cost is that of the
// memory copy beside the page faults every read of the file takes anyway:
// bench/viewer_bench still opens a gigabyte in less time than a plain
// read() of it, and reading with read() instead would not be cheaper.
Recording::Recording(const QString& path) : path_(path), filePath_(path.toStdString()), file_(Open(filePath_)) {
  const std::string name = QFileInfo(path).fileName().toStdString();
  const auto form = recording::FormFromFileName(name);
  if (!form) {
    throw RecordingError("Its name does not end like a log file's (" + ExpectedEndings() + ").");
  }
  form_ = *form;
  rate_ = recording::RateFromFileName(name);
  if (form_ != recording::RecordingForm::Raw) dataStart_ = logging::HeaderLine(recording::LogFormatCode(form_)).size();
  ReadFromStart();
}

void Recording::ClearIndex() {
  blocks_.clear();
  words_ = 0;
  lines_ = 0;
  parsedEnd_ = 0;
  headerComplete_ = form_ == recording::RecordingForm::Raw;
  damage_.clear();
  marks_ = {};
  cutShort_ = false;
}

void Recording::ReadFromStart() {
  ClearIndex();
  try {
    fileSize_ = file_.CurrentSize();
    file_.Remap(fileSize_);
  } catch (const platform::FileError& error) {
    fileSize_ = 0;
    throw RecordingError(error.what());
  }
  Mark();
  CheckHeader();
  if (form_ == recording::RecordingForm::Raw) {
    // A text log renamed to .bin would otherwise show as noise.
    if (const auto text = recording::TextFormFromHeader(AsText(marks_.Start))) {
      throw RecordingError("It is named as a Raw log but holds the header of " + ALog(*text) + ".");
    }
    IndexRaw();
  } else if (headerComplete_) {
    IndexText();
  }
}

void Recording::ReadAgain() {
  try {
    ReadFromStart();
  } catch (const RecordingError& error) {
    ReadMarks marks = std::move(marks_);
    ClearIndex();
    // Kept, so that the same contents are not read again at every poll.
    marks_ = std::move(marks);
    damage_ = error.what();
  }
}

void Recording::Mark() {
  ReadMarks marks = MarksOf(file_, fileSize_);
  // The first bytes, once all there, stay as they were first read: a look
  // at them between two polls must not take in a rewrite unnoticed.
  if (marks_.Start.size() == ReadMarks::kBytes) marks.Start = std::move(marks_.Start);
  marks_ = std::move(marks);
}

void Recording::CheckHeader() {
  if (form_ == recording::RecordingForm::Raw || headerComplete_) return;
  const std::string_view header = logging::HeaderLine(recording::LogFormatCode(form_));
  const std::string_view contents = AsText(marks_.Start);
  const std::string_view start = contents.substr(0, header.size());
  if (header.starts_with(start)) {
    // A file just created may not hold its whole header yet.
    headerComplete_ = start.size() == header.size();
    parsedEnd_ = start.size();
    return;
  }
  std::string message = "It is named as " + ALog(form_) + " but ";
  if (const auto other = recording::TextFormFromHeader(contents)) {
    message += "holds the header of " + ALog(*other) + ".";
  } else {
    message += "does not begin with that log's header line.";
  }
  throw RecordingError(message);
}

FileChange Recording::Examine() const {
  if (!following_) return FileChange::None;
  FileChange change = ExamineFile(file_, filePath_, fileSize_, marks_);
  // A copy that came back short saw the file cut short, even if it has
  // grown again since: what was read then cannot be trusted.
  if (cutShort_ && (change == FileChange::None || change == FileChange::Grew)) change = FileChange::Shrank;
  return change;
}

bool Recording::ChangedBeyondGrowth() const {
  try {
    const FileChange change = Examine();
    return change != FileChange::None && change != FileChange::Grew;
  } catch (const platform::FileError&) {
    return false;  // the next poll says why
  }
}

bool Recording::Refresh() {
  try {
    return RefreshFrom(Examine());
  } catch (const platform::FileError& error) {
    throw RecordingError(error.what());
  }
}

bool Recording::RefreshFrom(FileChange change) {
  lastChange_ = change;
  switch (change) {
    case FileChange::None:
      return false;
    case FileChange::Grew: {
      const std::uint64_t before = words_;
      if (damage_.empty()) Grow(file_.CurrentSize());
      if (words_ == before) lastChange_ = FileChange::None;
      return words_ != before;
    }
    case FileChange::Deleted:
      // The open file still reads as it was: what was read stays shown.
      following_ = false;
      notice_ = "The file was deleted; showing what was read.";
      return false;
    case FileChange::Replaced:
      return OpenReplacement();
    case FileChange::Shrank:
    case FileChange::Rewritten: {
      // Read again from the start: a file cut short may be being written
      // anew (a copy over it empties it first), and an index kept from
      // before would then describe bytes that are no longer there.
      const std::uint64_t before = fileSize_;
      ReadAgain();
      if (change == FileChange::Shrank && fileSize_ < before) {
        notice_ = "The file shrank from " + std::to_string(before) + " to " + std::to_string(fileSize_) +
                  " bytes; showing the " + std::to_string(words_) + " samples that remain.";
      } else {
        lastChange_ = FileChange::Rewritten;
        notice_ = "The file was overwritten; reading it again from the start.";
      }
      return true;
    }
  }
  return false;
}

bool Recording::OpenReplacement() {
  try {
    file_ = platform::MappedFile(filePath_);
  } catch (const platform::FileError& error) {
    // Looked at again at the next poll: it may become readable.
    lastChange_ = FileChange::None;
    notice_ = std::string("The file was replaced by one that cannot be read; showing what was read. ") + error.what();
    return false;
  }
  ReadAgain();
  notice_ = "The file was replaced; reading it again from the start.";
  return true;
}

void Recording::Grow(std::uint64_t size) {
  if (size < fileSize_) {
    // Cut short since it was looked at: the next Refresh reads it again.
    cutShort_ = true;
    return;
  }
  try {
    file_.Remap(size);
  } catch (const platform::FileError& error) {
    // Nothing stays mapped: nothing can be shown until it maps again.
    ClearIndex();
    fileSize_ = 0;
    throw RecordingError(error.what());
  }
  fileSize_ = size;
  Mark();
  if (form_ == recording::RecordingForm::Raw) {
    IndexRaw();
    return;
  }
  if (!headerComplete_) {
    try {
      CheckHeader();
    } catch (const RecordingError& error) {
      damage_ = error.what();
      return;
    }
  }
  if (headerComplete_) IndexText();
}

std::span<const std::uint8_t> Recording::Copy(std::uint64_t offset, std::size_t size,
                                              std::vector<std::uint8_t>& into) const {
  if (into.size() < size) into.resize(size);
  const std::size_t got = file_.Read(offset, std::span(into).first(size));
  if (got < size) cutShort_ = true;
  return std::span(into).first(got);
}

SampleBlock& Recording::BlockForNext(std::uint64_t offset, std::uint32_t blockWords) {
  if (blocks_.empty() || blocks_.back().Words >= blockWords) {
    SampleBlock block;
    block.Offset = offset;
    block.FirstWord = words_;
    block.FirstLine = lines_;
    blocks_.push_back(block);
  }
  return blocks_.back();
}

void Recording::IndexRaw() {
  const std::uint64_t whole = fileSize_ / 4 * 4;
  while (parsedEnd_ < whole) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, whole - parsedEnd_));
    const std::span<const std::uint8_t> bytes = Copy(parsedEnd_, want, chunk_);
    const std::size_t got = bytes.size() / 4 * 4;
    for (std::size_t at = 0; at < got;) {
      SampleBlock& block = BlockForNext(parsedEnd_ + at, kRawBlockWords);
      const std::size_t take = std::min<std::size_t>(kRawBlockWords - block.Words, (got - at) / 4);
      for (std::size_t i = 0; i < take; ++i, at += 4) block.Add(Decode(WordAt(bytes.data() + at)));
      words_ += take;
    }
    parsedEnd_ += got;
    if (bytes.size() < want) return;  // cut short: the next Refresh reads it again
  }
}

const char* Recording::ParseLine(std::string_view line, std::uint64_t lineIndex, recording::LineSamples& out) const {
  switch (form_) {
    case recording::RecordingForm::SingleSample: return recording::ParseSingleSampleLine(line, out);
    case recording::RecordingForm::ClearAll: return recording::ParseClearAllLine(line, static_cast<std::uint32_t>(lineIndex), out);
    case recording::RecordingForm::AllChannels:
      return recording::ParseAllChannelsLine(line, static_cast<std::int32_t>(static_cast<std::uint32_t>(lineIndex)), out);
    case recording::RecordingForm::Raw: break;
  }
  return "not a text form";
}

void Recording::IndexText() {
  recording::LineSamples samples;
  while (parsedEnd_ < fileSize_) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, fileSize_ - parsedEnd_));
    const std::span<const std::uint8_t> bytes = Copy(parsedEnd_, want, chunk_);
    const std::string_view text = AsText(bytes);
    std::size_t at = 0;
    const char* problem = nullptr;
    while (at < text.size()) {
      const auto newline = text.find('\n', at);
      if (newline == std::string_view::npos) break;  // the rest is still being written
      std::string_view line = text.substr(at, newline - at);
      if (!line.ends_with('\r')) {
        problem = "the line does not end in CR LF";
      } else {
        line.remove_suffix(1);
        problem = ParseLine(line, lines_, samples);
      }
      if (problem != nullptr) break;
      SampleBlock& block = BlockForNext(parsedEnd_ + at, kTextBlockWords);
      for (unsigned i = 0; i < samples.Count; ++i) block.Add(samples.Items[i]);
      words_ += samples.Count;
      ++lines_;
      at = newline + 1;
    }
    parsedEnd_ += at;
    if (problem == nullptr && at == 0 && bytes.size() == kChunkBytes) {
      // A megabyte without a line end: no line of the logger's is that long.
      problem = "the line is longer than any the logger writes";
    }
    if (problem != nullptr) {
      // The header is the file's line 1.
      damage_ = "Line " + std::to_string(lines_ + 2) + " is not " + ALog(form_) + "'s line (" + problem +
                "); reading stopped there.";
      return;
    }
    if (bytes.size() < want || at == 0) return;  // cut short, or no whole line yet
  }
}

void Recording::DecodeBlock(std::size_t index, std::vector<recording::Sample>& out) const {
  out.clear();
  const SampleBlock& block = blocks_.at(index);
  std::vector<std::uint8_t> buffer;
  if (form_ == recording::RecordingForm::Raw) {
    const std::span<const std::uint8_t> bytes = Copy(block.Offset, 4u * std::size_t{block.Words}, buffer);
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) out.push_back(Decode(WordAt(bytes.data() + at)));
  } else {
    const std::uint64_t end = index + 1 < blocks_.size() ? blocks_[index + 1].Offset : parsedEnd_;
    const std::string_view text = AsText(Copy(block.Offset, static_cast<std::size_t>(end - block.Offset), buffer));
    std::size_t at = 0;
    std::uint64_t lineIndex = block.FirstLine;
    recording::LineSamples samples;
    while (out.size() < block.Words) {
      const auto newline = text.find('\n', at);
      // Lines read well when indexed; the bytes could only differ now if the
      // file was rewritten in place. Then the block is cut short.
      if (newline == std::string_view::npos || newline == at) break;
      if (ParseLine(text.substr(at, newline - at - 1), lineIndex, samples) != nullptr) break;
      for (unsigned i = 0; i < samples.Count && out.size() < block.Words; ++i) out.push_back(samples.Items[i]);
      at = newline + 1;
      ++lineIndex;
    }
  }
  // Every block keeps its indexed length, whatever the bytes say now: a
  // file cut short or rewritten shows invalid words until it is read again.
  out.resize(block.Words, recording::Sample{0, 0, true});
}

std::size_t Recording::BlockOf(std::uint64_t word) const {
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), word,
                                      [](std::uint64_t w, const SampleBlock& b) { return w < b.FirstWord; });
  return after == blocks_.begin() ? 0 : static_cast<std::size_t>(after - blocks_.begin() - 1);
}

recording::Sample Recording::At(std::uint64_t word) const {
  if (form_ == recording::RecordingForm::Raw) {
    std::vector<std::uint8_t> buffer;
    const std::span<const std::uint8_t> bytes = Copy(4 * word, 4, buffer);
    return bytes.size() == 4 ? Decode(WordAt(bytes.data())) : recording::Sample{0, 0, true};
  }
  std::vector<recording::Sample> samples;
  const std::size_t index = BlockOf(word);
  DecodeBlock(index, samples);
  return samples.at(word - blocks_[index].FirstWord);
}

}  // namespace viewer
