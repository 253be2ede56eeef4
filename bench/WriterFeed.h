#pragma once

#include <cstdint>

namespace bench {

// The log writer fed `buffers` copies of the realistic buffer, handed over
// at `wordsPerSecond` (above 0) on an absolute clock as a board's buffers
// come, converted to `format` and written to a file in
// the current directory; with a run record beside the file when
// `withRecord`, attached as a run attaches it (the writer tells it of the
// file in OpenFN and feeds it the progress; it ends after the writer).
// What is the same either way (the buffers filled, the hand-over, the
// threads started) happens outside the writer's thread, so that counting
// that thread's instructions shows what the record adds to each buffer.
void FeedWriter(std::uint8_t format, bool withRecord, int buffers, double wordsPerSecond);

}  // namespace bench
