/*
 * Checks the EDF+ export at two levels: the choice of a data record's duration by itself, and
 * whole files written to memory. For the files, a TestGrid supplies settings and scans, a sink
 * from MakeEdfExport turns them into bytes, and EdfFile reads the header and annotations back.
 * Exported runs that path for tests that need no special settings; the others build the sink
 * themselves. Refusals are expected when the duration is chosen or the sink is made, before any
 * scan is fed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EdfTestGrid.h"
#include "ToolError.h"
#include "export/EdfExport.h"
#include "export/EdfRecordDuration.h"

namespace {

using edf_testing::EdfFile;
using edf_testing::MemoryOutput;
using edf_testing::TestGrid;
using edf_testing::ToldNotes;
using logconvert::EdfRecordDuration;

// The output and both holders of notes are declared before the sink and so outlive it. The bytes
// are copied while the sink still exists, so Feed has to bring the file to its end, the record
// count in the header included.
std::vector<std::uint8_t> Exported(const TestGrid& grid, ToldNotes* notes = nullptr) {
  MemoryOutput output;
  ToldNotes ignored;
  const auto sink = logconvert::MakeEdfExport(output, grid.Settings(), {.Notes = notes ? notes : &ignored});
  grid.Feed(*sink);
  EXPECT_TRUE((notes ? notes : &ignored)->Losses.empty());  // all are in the file
  return output.Bytes;
}

// The room every record keeps for annotations without events.
constexpr std::size_t kAnnotationBytes = 808;

// The rate of a channel is WordRate / Channels, and Samples is that rate times the duration:
// 100000 / 7 Hz for 0.14 s gives 2000.
struct DurationCase {
  double WordRate;
  unsigned Channels;
  const char* Text;  // nullptr: refused
  std::uint64_t Samples;
};

TEST(EdfRecordDurationTest, HoldsWholeSamplesWithinTheHeadersCharacters) {
  // A record takes two bytes for each sample of each channel, plus the annotations' room, and
  // should stay within 61440 bytes. For 100000 words/s over 8 channels, 0.2 s takes 2500 * 8 * 2 +
  // 808 = 40808 bytes, while 1 s would be far past the limit.
  const DurationCase cases[] = {
      {100000, 1, "0.2", 20000},     // 0.3 s would fit 61440 bytes, 0.2 is rounder
      {100000, 8, "0.2", 2500},      // 12500 Hz a channel: 1 s takes 200000 bytes
      {100000, 7, "0.14", 2000},     // 14285.714... Hz: only multiples of 0.07 s hold whole samples
      {100000, 3, "0.3", 10000},     // 33333.33... Hz
      {1000, 1, "20", 20000},        // whole seconds where they fit
      {0.5, 1, "40000", 20000},      // a sample every 2 s
      {100001, 3, "3", 100001},      // past 61440 bytes: the smallest there is
      {12345.6789, 1, nullptr, 0},   // 10000 s would be the shortest: 123456789 samples
      {100000.0 / 3, 1, nullptr, 0}, // no decimal of 8 characters
      {0, 1, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.WordRate) + " words/s over " + std::to_string(c.Channels));
    if (!c.Text) {
      // Caught by hand because the message is checked too. An exception of another type escapes
      // and fails the test.
      try {
        EdfRecordDuration::For(c.WordRate, c.Channels, kAnnotationBytes);
        ADD_FAILURE() << "not refused";
      } catch (const logconvert::UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("EDF+ cannot hold "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("no data record duration written in 8 characters"), std::string::npos);
      }
      continue;
    }
    const auto duration = EdfRecordDuration::For(c.WordRate, c.Channels, kAnnotationBytes);
    EXPECT_EQ(duration.Text(), c.Text);
    EXPECT_EQ(duration.Samples(), c.Samples);
  }
}

TEST(EdfRecordDurationTest, TellsScanTimesExactly) {
  // 14285.714... Hz: 2000 samples in 0.14 s.
  const auto duration = EdfRecordDuration::For(100000, 7, kAnnotationBytes);
  EXPECT_EQ(duration.ScanNanoseconds(0), 0u);
  EXPECT_EQ(duration.ScanNanoseconds(1), 70000u);  // 70 µs
  // Scan 2000 opens the second record, at 0.14 s exactly, and the next one follows 70 µs later. A
  // step rounded from the endless decimal of the rate would drift away from these values.
  EXPECT_EQ(duration.ScanNanoseconds(2000), 140000000u);
  EXPECT_EQ(duration.ScanNanoseconds(2001), 140070000u);
  // A day's scans, exact to the nanosecond.
  EXPECT_EQ(duration.ScanNanoseconds(1234285714286), 86400000000020000u);
}

TEST(EdfExportTest, HeaderFieldsByteForByte) {
  TestGrid grid;  // 3 channels at 1000 Hz each, ±5V, 100 scans
  // Set before the export because the event's text enlarges the annotation signal, whose size
  // stands in the header.
  grid.Events = {{50, "warning: the disk is slow"}};
  const EdfFile file(Exported(grid));
  // 256 bytes for the file and 256 for each of four signals, three channels and the annotations:
  // 1280, which the header also states at byte 184.
  EXPECT_EQ(file.Header.size(), 256u * 5);
  // Taken from the raw header rather than through Field, so that the padding with spaces is
  // checked as well.
  EXPECT_EQ(file.Header.substr(0, 8), "0       ");
  EXPECT_EQ(file.Field(8, 80), "X X X X");
  // Spaces separate the parts of this field, so those in the file's name have become underscores.
  EXPECT_EQ(file.Field(88, 80), "Startdate 02-JAN-2024 X X X 20240102_030405_3000_Hz_@_1_Raw.bin UTC+01:00");
  EXPECT_EQ(file.Field(168, 8), "02.01.24");
  EXPECT_EQ(file.Field(176, 8), "03.04.05");
  EXPECT_EQ(file.Field(184, 8), "1280");
  EXPECT_EQ(file.Header.substr(192, 44), "EDF+C" + std::string(39, ' '));
  EXPECT_EQ(file.Header.substr(236, 8), "1       ");  // patched: 100 scans in one 10 s record
  EXPECT_EQ(file.Field(244, 8), "10");
  EXPECT_EQ(file.Field(252, 4), "4");
  const std::vector<std::string> labels{"Ch0", "Ch1", "Ch2", "EDF Annotations"};
  for (std::size_t s = 0; s < 4; ++s) {
    SCOPED_TRACE(labels[s]);
    const bool annotations = s == 3;
    EXPECT_EQ(file.SignalField(0, 16, s), labels[s]);
    EXPECT_EQ(file.SignalField(16, 80, s), annotations ? "" : "+-5V single-ended");
    EXPECT_EQ(file.SignalField(96, 8, s), annotations ? "" : "V");
    EXPECT_EQ(file.SignalField(104, 8, s), annotations ? "-1" : "-5");
    // The top count lies one step below full scale: 5 * 32767 / 32768 = 4.999847 in 8 characters.
    EXPECT_EQ(file.SignalField(112, 8, s), annotations ? "1" : "4.999847");
    EXPECT_EQ(file.SignalField(120, 8, s), "-32768");
    EXPECT_EQ(file.SignalField(128, 8, s), "32767");
    EXPECT_EQ(file.SignalField(136, 80, s), "");
    // The annotations' 808 bytes grow by the 25 characters of the event's text and 40 more; 873
    // bytes need 437 samples of two bytes.
    EXPECT_EQ(file.SignalField(216, 8, s), annotations ? std::to_string((808 + 25 + 40) / 2 + 1) : "10000");
    EXPECT_EQ(file.SignalField(224, 32, s), "");
  }
  // EDF headers hold printable ASCII, which is why the range reads "+-5V" and not "±5V".
  for (const char c : file.Header) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int{c};
  // The second's fraction is the first record's time.
  ASSERT_FALSE(file.Annotations.empty());
  EXPECT_EQ(file.Annotations[0][0].Onset, "+0.25");
  // The empty text marks the annotation that keeps the record's time, which EDF+ wants first in
  // each record.
  EXPECT_EQ(file.Annotations[0][0].Texts, std::vector<std::string>{""});
}

TEST(EdfExportTest, CalibrationOfEachRangeWithinItsCharacters) {
  struct Expected {
    const char* Unit;
    const char* Minimum;
    const char* Maximum;
    const char* Transducer;
  };
  // In the order of the range index, so a new range needs its row at the same place. The two
  // ranges below 1 V are given in mV, which spends no character on a leading zero: 624.9809 rather
  // than 0.624981.
  const Expected ranges[] = {
      {"V", "-12", "11.99963", "+-12V"},       {"V", "-5", "4.999847", "+-5V"},
      {"V", "-2.5", "2.499924", "+-2.5V"},     {"V", "-1.25", "1.249962", "+-1.25V"},
      {"mV", "-625", "624.9809", "+-.625V"},   {"mV", "-312.5", "312.4905", "+-.3125V"},
      {"V", "-10", "9.999695", "+-10V"},
  };
  for (std::uint32_t range = 0; range < 7; ++range) {
    SCOPED_TRACE(range);
    TestGrid grid;
    grid.RangeIndex = range;
    const EdfFile file(Exported(grid));
    EXPECT_EQ(file.SignalField(96, 8, 0), ranges[range].Unit);
    EXPECT_EQ(file.SignalField(104, 8, 0), ranges[range].Minimum);
    EXPECT_EQ(file.SignalField(112, 8, 0), ranges[range].Maximum);
    EXPECT_EQ(file.SignalField(16, 80, 0), std::string(ranges[range].Transducer) + " single-ended");
  }
}

TEST(EdfExportTest, UnknownStartAndFarYearsAreTold) {
  struct Case {
    std::optional<format::LocalTime> Start;
    const char* Recording;
    const char* Date;
    const char* Note;
  };
  // The header's two-digit year covers 1985 to 2084. 1985 is the first that fits and needs no
  // note; 2085 is written as "yy", with the full year left to the recording field.
  const Case cases[] = {
      {std::nullopt, "Startdate X X X X", "01.01.85", "no start time is known"},
      {format::LocalTime{2085, 3, 4, 5, 6, 7, 0}, "Startdate 04-MAR-2085 X X X", "04.03.yy", "the year 2085"},
      {format::LocalTime{1985, 3, 4, 5, 6, 7, 0}, "Startdate 04-MAR-1985 X X X", "04.03.85", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Recording);
    TestGrid grid;
    auto settings = grid.Settings();
    settings.LocalStart = c.Start;
    // Without the offset and the source's name, the recording field ends after its fixed parts and
    // can be compared whole.
    settings.UtcOffsetSeconds.reset();
    settings.SourceFile.clear();
    MemoryOutput output;
    ToldNotes told;
    const auto sink = logconvert::MakeEdfExport(output, settings, {.Notes = &told});
    const auto& notes = told.Notes;
    grid.Feed(*sink);
    const EdfFile file(output.Bytes);
    EXPECT_EQ(file.Field(88, 80), c.Recording);
    EXPECT_EQ(file.Field(168, 8), c.Date);
    if (c.Note) {
      // Stops the test before notes[0] is read from an empty list.
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_NE(notes[0].find(c.Note), std::string::npos) << notes[0];
    } else {
      EXPECT_TRUE(notes.empty());
    }
  }
}

TEST(EdfExportTest, RefusesWhatItCannotWriteBeforeWritingAnything) {
  TestGrid grid;
  MemoryOutput stream(false);
  // The grid is still the one other tests export, so the refusal is due to this output alone. The
  // second refusal has an ordinary output and a rate that no record duration fits.
  EXPECT_THROW(logconvert::MakeEdfExport(stream, grid.Settings(), {}), logconvert::UsageError);
  grid.WordRate = 12345.6789;
  grid.Channels = 1;
  MemoryOutput file;
  EXPECT_THROW(logconvert::MakeEdfExport(file, grid.Settings(), {}), logconvert::UsageError);
  EXPECT_TRUE(stream.Bytes.empty());
  EXPECT_TRUE(file.Bytes.empty());
}

TEST(EdfExportTest, LargeRecordsAreTold) {
  TestGrid grid;
  grid.WordRate = 100001;
  ToldNotes notes;
  Exported(grid, &notes);
  ASSERT_EQ(notes.Notes.size(), 1u);
  // 100001 words/s over 3 channels reach a whole number of samples after 3 s: 100001 * 3 * 2 + 808
  // = 600814 bytes. The export goes ahead and tells this once.
  EXPECT_EQ(notes.Notes[0],
            "EDF+ data records of 3 s take 600814 bytes, more than the recommended 61440: no shorter duration "
            "holds a whole number of samples at 33333.666666666664 Hz a channel");
}

}  // namespace
