#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace logconvert {

// Below this a conversion is over before a progress bar would be read.
inline constexpr std::uint64_t kProgressMinBytes = 64ull << 20;
inline constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// A one-line progress bar on standard error, redrawn in place when the
// percentage changes, at most every kProgressInterval.
class Progress {
 public:
  Progress(std::uint64_t total, bool enabled) : total_(total), enabled_(enabled && total > 0) {}
  ~Progress() {
    if (drawn_) std::fputc('\n', stderr);
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Update(std::uint64_t done) {
    if (!enabled_) return;
    const std::uint64_t percent = (done < total_ ? done : total_) * 100 / total_;
    if (drawn_ && percent == lastPercent_) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && percent < 100 && now - lastDraw_ < kProgressInterval) return;
    lastPercent_ = percent;
    lastDraw_ = now;
    drawn_ = true;

    constexpr std::size_t kWidth = 40;
    const auto filled = static_cast<std::size_t>(percent * kWidth / 100);
    const std::string line = "\r[" + std::string(filled, '#') + std::string(kWidth - filled, ' ') +
                             "] " + std::to_string(percent) + "% " + std::to_string(done >> 20) +
                             " / " + std::to_string(total_ >> 20) + " MiB";
    std::fputs(line.c_str(), stderr);
  }

 private:
  std::uint64_t total_;
  bool enabled_;
  bool drawn_ = false;
  std::uint64_t lastPercent_ = 0;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace logconvert
