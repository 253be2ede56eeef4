#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/Env.h"

namespace testing_support {

// A file of another environment's being read, passed on to it: a test's
// environment derives from it to step into Read. One owner.
class ReadThrough : public platform::ReadableFile {
 public:
  explicit ReadThrough(std::unique_ptr<platform::ReadableFile> real) : real_(std::move(real)) {}

  const std::string& Path() const noexcept override { return real_->Path(); }
  std::uint64_t Size() const override { return real_->Size(); }
  platform::FileFacts Facts() const override { return real_->Facts(); }
  std::size_t Read(std::span<std::uint8_t> into) override { return real_->Read(into); }

 private:
  std::unique_ptr<platform::ReadableFile> real_;
};

}  // namespace testing_support
