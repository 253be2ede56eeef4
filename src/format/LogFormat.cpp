/*
 * Holds the fixed texts that belong to each log format code: name ending, header line and display
 * name. FormFromFileName and MatchHeaderLine compare against these exact characters, so changing
 * even a space here stops existing files from being recognised.
 */
#include "format/LogFormat.h"

namespace format {

std::string_view ExtensionText(std::uint8_t logFormat) {
  switch (logFormat) {
    case lfRaw: return " Raw.bin";
    case lfSingleSample: return " Single.csv";
    case lfAllChannels: return " All.csv";
    case lfClearAll: return " Clear All.txt";
    default: return {};
  }
}

std::string_view HeaderLine(std::uint8_t logFormat) {
  switch (logFormat) {
    case lfSingleSample:
      return "\"Ch OK\", \"Raw\",\"Channel\",\"Gain\",\"Top Byte\",\"Counts\"\r\n";
    case lfAllChannels:
      return "\"Row#\",\"Ch0\",\"Ch1\",\"Ch2\",\"Ch3\",\"Ch4\",\"Ch5\",\"Ch6\",\"Ch7\"\r\n";
    case lfClearAll:
      return "Sample#\t 0000 1111 2222 3333 4444 5555 6666 7777\r\n";
    // lfRaw ends up here as well; the empty text is what makes MatchHeaderLine pass over it.
    default: return {};
  }
}

std::string_view FormName(std::uint8_t logFormat) {
  switch (logFormat) {
    case lfRaw: return "Raw";
    case lfSingleSample: return "Single Sample";
    case lfAllChannels: return "All Channels";
    case lfClearAll: return "Clear All";
    default: return "?";
  }
}

}  // namespace format
