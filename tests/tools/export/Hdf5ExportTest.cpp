/*
 * Exports made-up grids to HDF5 through the real writer, reads the files back with programs
 * outside this code, and compares what they say with the grid that went in. A grid is fed to a
 * sink over an output file, which is then committed; a Python script or h5dump opens the result.
 * The script answers in two ways: a JSON report on its standard output for types, shapes and
 * attributes, and raw cell files for the values. File names are relative and the programs start in
 * the current directory, so export, script and read-back have to share that folder. The last tests
 * check the storage layout and that equal grids give equal bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <chrono>
#include <fstream>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "JsonReader.h"
#include "SyntheticGrid.h"
#include "export/Hdf5Export.h"
#include "platform/Env.h"
#include "support/PollUntil.h"
#include "support/ProgramRun.h"
#include "support/ScratchDirectory.h"

namespace {

using export_testing::SyntheticGrid;
using logconvert_testing::JsonReader;
using logconvert_testing::JsonValue;
using testing_support::ScratchDirectory;

// Debian's own interpreter, which has h5py: a python3 earlier on PATH may not.
constexpr const char* kPython = "/usr/bin/python3";

// The sink writes to *out, so out is declared first and outlives it. Commit comes after the whole
// grid has been fed; a reader must not open the file by its name before Export has returned.
void Export(const SyntheticGrid& grid, bool compress, const std::string& name) {
  const std::unique_ptr<platform::OutputFile> out = platform::DefaultEnv().CreateOutput(name, false);
  const std::unique_ptr<recording::GridSink> sink = logconvert::MakeHdf5Export(*out, grid.Settings, compress);
  grid.FeedTo(*sink);
  out->Commit();
}

// One export as the script saw it: Report is parsed from its output, while the two vectors come
// from the files it leaves, flat, so that they compare directly with the grid's own vectors.
struct ReadBack {
  JsonValue Report;
  std::vector<std::int16_t> Counts;
  std::vector<std::uint8_t> Missing;
};

// Takes the file's bytes as cells in this machine's byte order. The division drops a cut last
// cell: 5 bytes read as 16-bit cells give 2. Cell must be a type that may be filled by memcpy.
template <typename Cell>
std::vector<Cell> CellsOf(const std::filesystem::path& file) {
  const std::string bytes = ScratchDirectory::Contents(file);
  std::vector<Cell> cells(bytes.size() / sizeof(Cell));
  std::memcpy(cells.data(), bytes.data(), cells.size() * sizeof(Cell));
  return cells;
}

// The cell files are read after the program has ended, from the current directory. A failed run
// throws with the script's own error text, so a test never goes on to compare cells left by a
// script that failed.
ReadBack ReadWithH5py(const std::string& name) {
  const auto outcome = testing_support::RunProgram({kPython, HDF5_CONTENTS_SCRIPT, name, "."},
                                                   std::filesystem::current_path().string(),
                                                   testing_support::kHangDeadline);
  if (outcome.ExitCode != 0) throw std::runtime_error("h5py could not read " + name + ": " + outcome.Err);
  return {JsonReader::Read(outcome.Out), CellsOf<std::int16_t>("counts.bin"), CellsOf<std::uint8_t>("missing.bin")};
}

// The word rate grows with the channels, so the rate per channel is 12,500 Hz in every case.
// Differential is set for 3 channels alone, which puts both of its values among the cases. With
// record set, the start also gets a fraction of a second, a UTC offset and a logger version.
recording::GridSettings Settings(unsigned channels, const char* range, double fullScale, bool record) {
  recording::GridSettings settings;
  settings.Channels = channels;
  settings.WordRate = 12500.0 * channels;
  settings.Range = range;
  settings.FullScaleVolts = fullScale;
  settings.Differential = channels == 3;
  settings.SourceFile = "20240305_140709 " + std::to_string(12500 * channels) + " Hz @ 1 Raw.bin";
  settings.LocalStart = format::LocalTime{2024, 3, 5, 14, 7, 9, record ? 123456 : 0};
  if (record) {
    // An hour ahead of UTC: 14:07:09 local is written as 14:07:09+01:00 and as 13:07:09Z. The test
    // takes the presence of this offset as the sign that the case has a record.
    settings.UtcOffsetSeconds = 3600;
    settings.LoggerVersion = "1.0.0";
  }
  return settings;
}

// Name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct Hdf5Case {
  const char* Name = "";
  SyntheticGrid Grid;
  bool Compress = false;
  // What the file's start attributes say; start_utc absent when empty.
  const char* StartLocal = "";
  const char* StartUtc = "";
};

// The order counts: SmallGrid() takes the second case by its index, and the layout test spells out
// that grid's sizes. A new case belongs at the end.
std::vector<Hdf5Case> Cases() {
  std::vector<Hdf5Case> cases;
  {
    // A name's settings only: no record, so no events and no UTC start.
    Hdf5Case c;
    c.Name = "OneChannelSoundFromAName";
    c.StartLocal = "2024-03-05T14:07:09";
    c.Grid.Settings = Settings(1, "±10V", 10.0, false);
    c.Grid.Scans = 10;
    c.Grid.BlockScans = 3;
    cases.push_back(c);
  }
  {
    // Cells missing before the first word, at a break and after the last;
    // a record without events; the word lists' scans in other blocks than
    // their own.
    Hdf5Case c;
    c.Name = "ThreeChannelsWithLossesAndARecord";
    c.StartLocal = "2024-03-05T14:07:09.123456+01:00";
    c.StartUtc = "2024-03-05T13:07:09.123456Z";
    c.Grid.Settings = Settings(3, "±5V", 5.0, true);
    c.Grid.Scans = 1000;
    c.Grid.BlockScans = 7;
    // Pairs of scan and channel. Scan 0 lacks its first two cells, and scan 999, the last of
    // 1,000, its last two.
    c.Grid.Missing = {{0, 0}, {0, 1}, {500, 2}, {999, 1}, {999, 2}};
    // Word, payload and scan. The payloads are both ends of a 31-bit value. The scan is not
    // written to the file's rows, which hold the word and the payload.
    c.Grid.Invalid = {{12, 0x7fffffff, 3}, {1500, 0, 499}};
    // Channel 7 lies outside the grid's 3 channels, and -32768 is the lowest count, so a lost sign
    // would show.
    c.Grid.Stray = {{1501, 7, -32768, 499}};
    cases.push_back(c);
  }
  for (const bool compress : {false, true}) {
    // Past one chunk of /counts (65,536 scans of 8 channels), blocks across
    // the chunk's edge; the first chunk of /missing all zeros, the second
    // not; events in UTF-8, one before the range's first scan.
    Hdf5Case c;
    c.Name = compress ? "EightChannelsPastAChunkCompressed" : "EightChannelsPastAChunk";
    c.Compress = compress;
    c.StartLocal = "2024-03-05T14:07:09.123456+01:00";
    c.StartUtc = "2024-03-05T13:07:09.123456Z";
    c.Grid.Settings = Settings(8, "±50mV", 0.05, true);
    // Scans are counted from the recording's start, not the range's. With the range starting at
    // 100,000 they become -99,900 and 70,000 in the file, the second being one past its last scan,
    // 69,999.
    c.Grid.Settings.Events = {{100, "halt: disk full — 5 s"}, {170'000, "warning: queue ±80% full"}};
    c.Grid.FirstScan = 100'000;
    c.Grid.Scans = 70'000;
    // 4,099 does not divide 65,536: the sixteenth block covers scans 61,485 to 65,583 and so has
    // to be split between two chunks.
    c.Grid.BlockScans = 4099;
    // Scan 65,540 is the fifth of the second chunk, and 69,999 with channel 7 is the grid's very
    // last cell.
    c.Grid.Missing = {{65'540, 0}, {69'999, 7}};
    c.Grid.Invalid = {{800'001, 0x1234567, 100'000}};
    cases.push_back(c);
  }
  return cases;
}

// GoogleTest finds this by the argument's namespace and prints the case's name in failures,
// instead of the bytes of the struct.
void PrintTo(const Hdf5Case& c, std::ostream* out) { *out << c.Name; }

class Hdf5Export : public testing::TestWithParam<Hdf5Case> {};

std::string TypeOf(const JsonValue& attributes, const std::string& name) {
  const JsonValue& type = attributes[name]["type"];
  return type.Text();
}

// Throws when the value is not a JSON object. The callers compare the result with a list in
// alphabetical order, so the order matters as well as the names.
std::vector<std::string> NamesOf(const JsonValue& object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : *std::get<std::shared_ptr<logconvert_testing::JsonObject>>(object.Value)) {
    names.push_back(name);
  }
  return names;
}

// Doubles hold whole numbers exactly up to 2^53, far above the word numbers and sizes used here,
// so comparing with == loses nothing.
std::vector<double> Numbers(const JsonValue& array) {
  std::vector<double> numbers;
  for (const JsonValue& value : array.Array()) numbers.push_back(value.Number());
  return numbers;
}

std::vector<std::vector<double>> NumberRows(const JsonValue& rows) {
  std::vector<std::vector<double>> numbers;
  for (const JsonValue& row : rows.Array()) numbers.push_back(Numbers(row));
  return numbers;
}

TEST_P(Hdf5Export, H5pyReadsEveryCellLossAndSetting) {
  const Hdf5Case& c = GetParam();
  const SyntheticGrid& grid = c.Grid;
  const recording::GridSettings& settings = grid.Settings;
  ScratchDirectory scratch;
  Export(grid, c.Compress, "out.h5");
  const ReadBack file = ReadWithH5py("out.h5");
  const JsonValue& datasets = file.Report["datasets"];
  const JsonValue& root = file.Report["attrs"];
  const bool record = settings.UtcOffsetSeconds.has_value();
  const double w = settings.Channels;
  // About 1 MiB of whole scans.
  const double chunkScans = static_cast<double>((1u << 20) / (2 * settings.Channels));

  // The cells, exact, and every missing one marked.
  EXPECT_EQ(file.Counts, grid.Counts());
  EXPECT_EQ(file.Missing, grid.MissingCells());
  for (const char* name : {"counts", "missing"}) {
    SCOPED_TRACE(name);
    const JsonValue& cells = datasets[name];
    EXPECT_EQ(Numbers(cells["shape"]), (std::vector<double>{static_cast<double>(grid.Scans), w}));
    // The report gives -1 for a dimension without a limit: scans can be added, while the channel
    // count is fixed.
    EXPECT_EQ(Numbers(cells["maxshape"]), (std::vector<double>{-1, w}));
    // Whole scans of 2-byte counts that fit in 1 MiB, rounded down: 1,048,576 / 6 = 174,762 for 3
    // channels and 65,536 for 8. /missing has the same chunk shape, though its cells take one
    // byte.
    EXPECT_EQ(Numbers(cells["chunks"]), (std::vector<double>{chunkScans, w}));
  }
  EXPECT_EQ(datasets["counts"]["type"].Text(), "<i2");
  EXPECT_EQ(datasets["missing"]["type"].Text(), "|u1");
  EXPECT_EQ(datasets["counts"]["shuffle"].Bool(), c.Compress);
  EXPECT_EQ(datasets["counts"]["compression"].IsNull(), !c.Compress);
  // /missing is compressed whether or not the case asks for it; the option governs /counts alone.
  EXPECT_EQ(datasets["missing"]["compression"].Text(), "gzip");
  EXPECT_EQ(datasets["missing"]["compression_opts"].Number(), 1);
  if (c.Compress) {
    EXPECT_EQ(datasets["counts"]["compression_opts"].Number(), 1);
  }

  const JsonValue& counts = datasets["counts"]["attrs"];
  // Exact equality holds because dividing by 32,768, a power of two, changes just the exponent. A
  // ±5 V range gives 0.000152587890625 V per count.
  EXPECT_EQ(counts["scale_factor"]["value"].Number(), settings.FullScaleVolts / 32768);
  EXPECT_EQ(counts["add_offset"]["value"].Number(), 0.0);
  EXPECT_EQ(TypeOf(counts, "add_offset"), "<f8");
  EXPECT_EQ(counts["units"]["value"].Text(), "V");
  EXPECT_EQ(counts["raw_units"]["value"].Text(), "counts");

  // Every invalid and stray word listed, and the lists there when empty.
  const JsonValue& invalid = datasets["invalid_words"];
  EXPECT_EQ(invalid["type"].Array().size(), 2u);
  // A compound type is reported as pairs of field name and type; joining a pair checks both at
  // once, and the index checks the field's place.
  EXPECT_EQ(invalid["type"][0][0].Text() + invalid["type"][0][1].Text(), "word<u8");
  EXPECT_EQ(invalid["type"][1][0].Text() + invalid["type"][1][1].Text(), "payload<u4");
  std::vector<std::vector<double>> invalidRows;
  for (const auto& word : grid.Invalid) invalidRows.push_back({double(word.Word), double(word.Payload)});
  EXPECT_EQ(NumberRows(invalid["rows"]), invalidRows);
  EXPECT_EQ(Numbers(invalid["maxshape"]), std::vector<double>{-1});
  const JsonValue& stray = datasets["stray_words"];
  EXPECT_EQ(stray["type"][0][0].Text() + stray["type"][0][1].Text(), "word<u8");
  EXPECT_EQ(stray["type"][1][0].Text() + stray["type"][1][1].Text(), "channel|u1");
  EXPECT_EQ(stray["type"][2][0].Text() + stray["type"][2][1].Text(), "counts<i2");
  std::vector<std::vector<double>> strayRows;
  for (const auto& word : grid.Stray) strayRows.push_back({double(word.Word), double(word.Channel), double(word.Counts)});
  EXPECT_EQ(NumberRows(stray["rows"]), strayRows);

  // The record's events, their scans the file's own.
  std::vector<std::string> expectedDatasets = {"counts", "invalid_words", "missing", "stray_words"};
  if (record) {
    // Inserted second to keep the list alphabetical. A record without events still has the
    // dataset, with no rows.
    expectedDatasets.insert(expectedDatasets.begin() + 1, "events");
    const JsonValue& events = datasets["events"];
    EXPECT_EQ(events["type"][0][0].Text() + events["type"][0][1].Text(), "scan<i8");
    EXPECT_EQ(events["type"][1][0].Text() + events["type"][1][1].Text(), "textstr:utf-8");
    // An assertion that stops the test, since the loop below indexes the rows by the number of
    // events.
    ASSERT_EQ(events["rows"].Array().size(), settings.Events.size());
    for (std::size_t i = 0; i < settings.Events.size(); ++i) {
      EXPECT_EQ(events["rows"][i][0].Number(),
                static_cast<double>(static_cast<std::int64_t>(settings.Events[i].Scan - grid.FirstScan)));
      EXPECT_EQ(events["rows"][i][1].Text(), settings.Events[i].Text);
    }
  }
  EXPECT_EQ(NamesOf(datasets), expectedDatasets);

  // The root's attributes, each in its type.
  std::map<std::string, std::string> types = {
      {"word_rate_hz", "<f8"},    {"sample_rate_hz", "<f8"},     {"channels", "<u4"},
      {"range", "str:utf-8"},     {"full_scale_volts", "<f8"},   {"volts_per_count", "<f8"},
      {"differential", "|u1"},    {"start_local", "str:utf-8"},  {"source_file", "str:utf-8"},
      {"logger_version", "str:utf-8"}, {"scans", "<u8"},         {"missing_cells", "<u8"},
      {"invalid_words", "<u8"},   {"stray_words", "<u8"}};
  // A name's settings give no UTC offset, so the attribute must then be absent, not empty. The map
  // keeps the names sorted, as the comparison below needs.
  if (record) types["start_utc"] = "str:utf-8";
  std::vector<std::string> expectedNames;
  for (const auto& [name, type] : types) {
    expectedNames.push_back(name);
    EXPECT_EQ(TypeOf(root, name), type) << name;
  }
  ASSERT_EQ(NamesOf(root), expectedNames);
  EXPECT_EQ(root["word_rate_hz"]["value"].Number(), settings.WordRate);
  EXPECT_EQ(root["sample_rate_hz"]["value"].Number(), 12500.0);
  EXPECT_EQ(root["channels"]["value"].Number(), w);
  EXPECT_EQ(root["range"]["value"].Text(), settings.Range);
  EXPECT_EQ(root["full_scale_volts"]["value"].Number(), settings.FullScaleVolts);
  EXPECT_EQ(root["volts_per_count"]["value"].Number(), settings.FullScaleVolts / 32768);
  EXPECT_EQ(root["differential"]["value"].Number(), settings.Differential ? 1 : 0);
  EXPECT_EQ(root["start_local"]["value"].Text(), c.StartLocal);
  if (record) {
    EXPECT_EQ(root["start_utc"]["value"].Text(), c.StartUtc);
  }
  EXPECT_EQ(root["source_file"]["value"].Text(), settings.SourceFile);
  EXPECT_EQ(root["logger_version"]["value"].Text(), settings.LoggerVersion);
  EXPECT_EQ(root["scans"]["value"].Number(), static_cast<double>(grid.Scans));
  // Takes the length of the list as the number of missing cells, so a grid must not name the same
  // cell twice.
  EXPECT_EQ(root["missing_cells"]["value"].Number(), static_cast<double>(grid.Missing.size()));
  EXPECT_EQ(root["invalid_words"]["value"].Number(), static_cast<double>(grid.Invalid.size()));
  EXPECT_EQ(root["stray_words"]["value"].Number(), static_cast<double>(grid.Stray.size()));
}

INSTANTIATE_TEST_SUITE_P(Grids, Hdf5Export, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Hdf5Case>& test) { return test.param.Name; });

}  // namespace

namespace {

// The small grid with every kind of loss and a record.
SyntheticGrid SmallGrid() { return Cases()[1].Grid; }

// The options go before the file name. A failed run throws, so its output is never searched as if
// it were a dump.
std::string H5dump(const std::vector<std::string>& options, const std::string& name) {
  std::vector<std::string> args = {"/usr/bin/h5dump"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(name);
  const auto dump =
      testing_support::RunProgram(args, std::filesystem::current_path().string(), testing_support::kHangDeadline);
  if (dump.ExitCode != 0) throw std::runtime_error("h5dump failed: " + dump.Err);
  return dump.Out;
}

// The datasets, their types, shapes and storage as h5dump tells them.
TEST(Hdf5ExportLayout, H5dumpShowsEachDatasetsTypeShapeAndStorage) {
  ScratchDirectory scratch;
  Export(SmallGrid(), false, "out.h5");
  // -H leaves out the data and -p adds the storage layout and filters, which the parts below look
  // for.
  const std::string dump = H5dump({"-H", "-p"}, "out.h5");
  // These must match h5dump's text to the space. SIZE is one whole chunk, 174,762 x 3 x 2 =
  // 1,048,572 bytes, although the grid has just 1,000 scans. The events dataset has a fixed size,
  // here 0, where the others are unlimited.
  const char* const kParts[] = {
      R"(   DATASET "counts" {
      DATATYPE  H5T_STD_I16LE
      DATASPACE  SIMPLE { ( 1000, 3 ) / ( H5S_UNLIMITED, 3 ) }
      STORAGE_LAYOUT {
         CHUNKED ( 174762, 3 )
         SIZE 1048572
      }
      FILTERS {
         NONE
      })",
      R"(   DATASET "missing" {
      DATATYPE  H5T_STD_U8LE
      DATASPACE  SIMPLE { ( 1000, 3 ) / ( H5S_UNLIMITED, 3 ) }
      STORAGE_LAYOUT {
         CHUNKED ( 174762, 3 )
)",
      R"(      FILTERS {
         COMPRESSION DEFLATE { LEVEL 1 }
      })",
      R"(   DATASET "invalid_words" {
      DATATYPE  H5T_COMPOUND {
         H5T_STD_U64LE "word";
         H5T_STD_U32LE "payload";
      }
      DATASPACE  SIMPLE { ( 2 ) / ( H5S_UNLIMITED ) })",
      R"(   DATASET "stray_words" {
      DATATYPE  H5T_COMPOUND {
         H5T_STD_U64LE "word";
         H5T_STD_U8LE "channel";
         H5T_STD_I16LE "counts";
      }
      DATASPACE  SIMPLE { ( 1 ) / ( H5S_UNLIMITED ) })",
      R"(   DATASET "events" {
      DATATYPE  H5T_COMPOUND {
         H5T_STD_I64LE "scan";
         H5T_STRING {
            STRSIZE H5T_VARIABLE;
            STRPAD H5T_STR_NULLTERM;
            CSET H5T_CSET_UTF8;
            CTYPE H5T_C_S1;
         } "text";
      }
      DATASPACE  SIMPLE { ( 0 ) / ( 0 ) })",
      R"(   ATTRIBUTE "range" {
      DATATYPE  H5T_STRING {
         STRSIZE H5T_VARIABLE;
         STRPAD H5T_STR_NULLTERM;
         CSET H5T_CSET_UTF8;)",
  };
  // Each part is searched for in the whole dump by itself, so the order of the datasets is not
  // tested.
  for (const char* part : kParts) EXPECT_NE(dump.find(part), std::string::npos) << part << "\nnot in\n" << dump;
}

// Nothing of when or where it was written: the same grid exports to the
// same bytes, which name neither the folder nor the temporary file.
TEST(Hdf5ExportLayout, TheSameGridExportsToTheSameBytes) {
  ScratchDirectory scratch;
  Export(SmallGrid(), true, "a.h5");
  // Apart in time by more than the second that a stored time would show.
  const auto written = std::filesystem::last_write_time("a.h5");
  // Rewrites a file until its time is over a second past the first export's. Both times come from
  // the file system, so no other clock is compared with them.
  testing_support::PollUntil([&] {
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the file's time is read.
    std::ofstream("clock") << "tick";
    return std::filesystem::last_write_time("clock") - written > std::chrono::seconds(1);
  });
  Export(SmallGrid(), true, "b.h5");
  const std::string bytes = ScratchDirectory::Contents("a.h5");
  EXPECT_EQ(bytes, ScratchDirectory::Contents("b.h5"));
  EXPECT_EQ(bytes.find(scratch.Path().filename().string()), std::string::npos);
  EXPECT_EQ(bytes.find(".a.h5"), std::string::npos);
}

}  // namespace
