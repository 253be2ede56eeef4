#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/Env.h"

namespace logconvert {

// logconvert's input, with what it was when opened: a disk file's identity,
// size and times. A file that changes while it is read (cut short, grown,
// written over in place, another put in its place) would otherwise be
// converted or checked as a recording it never was: part of the old bytes,
// or some of each. Other inputs (a
// FIFO, a device) are streams, read to their end. One owner.
class WatchedInput final : public platform::ReadableFile {
 public:
  // Opens `name` on `env`. Throws RunError in the tool's words (a folder,
  // or another file took the name while it was opened) and
  // platform::FileError.
  WatchedInput(platform::Env& env, const std::string& name);

  const std::string& Path() const noexcept override { return file_->Path(); }
  std::size_t Read(std::span<std::uint8_t> into) override;
  std::uint64_t Size() const override { return file_->Size(); }
  // What the open file was when opened.
  platform::FileFacts Facts() const override { return opened_; }

  // A disk file's size when opened, which reading it must reach; empty
  // for a stream.
  std::optional<std::uint64_t> SizeAtOpen() const { return size_; }

  // Once reading is over: throws RunError, naming the file and what
  // changed, when the open file or its name is no longer what was opened,
  // the bytes read are not the size it had then (a short read before that
  // end included), or its modification or change time has moved (a rewrite
  // in place, which keeps the size).
  void CheckUnchanged() const;

 private:
  std::string name_;
  std::unique_ptr<platform::ReadableFile> file_;
  platform::FileFacts opened_;
  std::optional<std::uint64_t> size_;
  std::uint64_t read_ = 0;
};

}  // namespace logconvert
