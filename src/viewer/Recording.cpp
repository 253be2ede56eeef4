#include "viewer/Recording.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "logging/LogFormat.h"
#include "logging/SampleWord.h"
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

}  // namespace

Recording::Recording(const QString& path) : path_(path), file_(path.toStdString()) {
  const std::string name = QFileInfo(path).fileName().toStdString();
  const auto form = recording::FormFromFileName(name);
  if (!form) {
    throw RecordingError("Its name does not end like a log file's (" + ExpectedEndings() + ").");
  }
  form_ = *form;
  rate_ = recording::RateFromFileName(name);
  if (form_ != recording::RecordingForm::Raw) dataStart_ = logging::HeaderLine(recording::LogFormatCode(form_)).size();
  headerComplete_ = form_ == recording::RecordingForm::Raw;
  fileSize_ = file_.CurrentSize();
  file_.Remap(fileSize_);
  CheckHeader();
  if (form_ == recording::RecordingForm::Raw) {
    // A text log renamed to .bin would otherwise show as noise.
    if (const auto text = recording::TextFormFromHeader(AsText(file_.Bytes()))) {
      throw RecordingError("It is named as a Raw log but holds the header of " + ALog(*text) + ".");
    }
    IndexRaw(file_.Bytes());
  } else if (headerComplete_) {
    IndexText(file_.Bytes());
  }
}

void Recording::CheckHeader() {
  if (form_ == recording::RecordingForm::Raw || headerComplete_) return;
  const std::string_view header = logging::HeaderLine(recording::LogFormatCode(form_));
  const std::string_view contents = AsText(file_.Bytes());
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

bool Recording::Refresh() {
  if (!damage_.empty()) return false;
  const std::uint64_t size = file_.CurrentSize();
  if (size == fileSize_) return false;
  const std::uint64_t before = words_;
  if (size < fileSize_) {
    // Mapped pages past the new end must never be touched again.
    Truncate(size);
    damage_ = "The file got shorter while it was open; reading stopped.";
    return true;
  }
  file_.Remap(size);
  fileSize_ = size;
  if (form_ == recording::RecordingForm::Raw) {
    IndexRaw(file_.Bytes());
  } else {
    if (!headerComplete_) {
      try {
        CheckHeader();
      } catch (const RecordingError& error) {
        damage_ = error.what();
        return false;
      }
    }
    if (headerComplete_) IndexText(file_.Bytes());
  }
  return words_ != before;
}

void Recording::Truncate(std::uint64_t size) {
  // Blocks that reach past the new end go, with what they counted.
  while (!blocks_.empty() && parsedEnd_ > size) {
    const SampleBlock& last = blocks_.back();
    parsedEnd_ = last.Offset;
    words_ = last.FirstWord;
    lines_ = last.FirstLine;
    blocks_.pop_back();
  }
  parsedEnd_ = std::min(parsedEnd_, size);
  fileSize_ = size;
  file_.Remap(parsedEnd_);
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

void Recording::IndexRaw(std::span<const std::uint8_t> bytes) {
  const std::uint64_t whole = bytes.size() / 4 * 4;
  std::uint64_t at = parsedEnd_;
  while (at < whole) {
    SampleBlock& block = BlockForNext(at, kRawBlockWords);
    const std::uint64_t take = std::min<std::uint64_t>(kRawBlockWords - block.Words, (whole - at) / 4);
    for (std::uint64_t i = 0; i < take; ++i, at += 4) block.Add(Decode(WordAt(bytes.data() + at)));
    words_ += take;
  }
  parsedEnd_ = at;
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

void Recording::IndexText(std::span<const std::uint8_t> bytes) {
  const std::string_view text = AsText(bytes);
  std::uint64_t at = parsedEnd_;
  recording::LineSamples samples;
  while (at < text.size()) {
    const auto newline = text.find('\n', at);
    if (newline == std::string_view::npos) break;  // the rest is still being written
    std::string_view line = text.substr(at, newline - at);
    const char* problem = nullptr;
    if (!line.ends_with('\r')) {
      problem = "the line does not end in CR LF";
    } else {
      line.remove_suffix(1);
      problem = ParseLine(line, lines_, samples);
    }
    if (problem != nullptr) {
      // The header is the file's line 1.
      damage_ = "Line " + std::to_string(lines_ + 2) + " is not " + ALog(form_) + "'s line (" + problem +
                "); reading stopped there.";
      break;
    }
    SampleBlock& block = BlockForNext(at, kTextBlockWords);
    for (unsigned i = 0; i < samples.Count; ++i) block.Add(samples.Items[i]);
    words_ += samples.Count;
    ++lines_;
    at = newline + 1;
  }
  parsedEnd_ = at;
}

void Recording::DecodeBlock(std::size_t index, std::vector<recording::Sample>& out) const {
  out.clear();
  const SampleBlock& block = blocks_.at(index);
  const std::span<const std::uint8_t> bytes = file_.Bytes();
  if (form_ == recording::RecordingForm::Raw) {
    for (std::uint32_t i = 0; i < block.Words; ++i) out.push_back(Decode(WordAt(bytes.data() + block.Offset + 4u * i)));
    return;
  }
  const std::string_view text = AsText(bytes.first(parsedEnd_));
  std::uint64_t at = block.Offset;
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
  // Every block keeps its indexed length, whatever the bytes say now.
  out.resize(block.Words, recording::Sample{0, 0, true});
}

std::size_t Recording::BlockOf(std::uint64_t word) const {
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), word,
                                      [](std::uint64_t w, const SampleBlock& b) { return w < b.FirstWord; });
  return after == blocks_.begin() ? 0 : static_cast<std::size_t>(after - blocks_.begin() - 1);
}

recording::Sample Recording::At(std::uint64_t word) const {
  if (form_ == recording::RecordingForm::Raw) return Decode(WordAt(file_.Bytes().data() + 4 * word));
  std::vector<recording::Sample> samples;
  const std::size_t index = BlockOf(word);
  DecodeBlock(index, samples);
  return samples.at(word - blocks_[index].FirstWord);
}

}  // namespace viewer
