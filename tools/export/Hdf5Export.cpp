#include "export/Hdf5Export.h"

#include <hdf5.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "export/Hdf5Attributes.h"
#include "export/Hdf5Events.h"
#include "export/Hdf5Failure.h"
#include "export/Hdf5Object.h"
#include "export/Hdf5Rows.h"
#include "format/WallTime.h"

namespace logconvert {
namespace {

using recording::GridSettings;

// About 1 MiB of whole scans a chunk of /counts: a slice of a long
// recording reads those chunks only, and the rows of one block reach the
// file in a few writes.
constexpr std::size_t kChunkBytes = 1 << 20;
// The word lists are short in a sound recording: a chunk of a few pages.
constexpr hsize_t kListChunkRows = 4096;

// The word lists' rows as the file keeps them: packed, little-endian.
constexpr std::size_t kInvalidRowBytes = 8 + 4;
constexpr std::size_t kStrayRowBytes = 8 + 1 + 2;

Hdf5Object InvalidRowType(const std::string& path) {
  Hdf5Object type(Checked(H5Tcreate(H5T_COMPOUND, kInvalidRowBytes), path), H5Tclose);
  Checked(H5Tinsert(type.Get(), "word", 0, H5T_STD_U64LE), path);
  Checked(H5Tinsert(type.Get(), "payload", 8, H5T_STD_U32LE), path);
  return type;
}

Hdf5Object StrayRowType(const std::string& path) {
  Hdf5Object type(Checked(H5Tcreate(H5T_COMPOUND, kStrayRowBytes), path), H5Tclose);
  Checked(H5Tinsert(type.Get(), "word", 0, H5T_STD_U64LE), path);
  Checked(H5Tinsert(type.Get(), "channel", 8, H5T_STD_U8LE), path);
  Checked(H5Tinsert(type.Get(), "counts", 9, H5T_STD_I16LE), path);
  return type;
}

// Each field's bytes at its place in a packed row (the host is
// little-endian, as Hdf5Rows requires).
template <std::size_t N>
class PackedRow {
 public:
  template <typename Field>
  PackedRow& Put(std::size_t at, Field value) {
    std::memcpy(bytes_.data() + at, &value, sizeof value);
    return *this;
  }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, N> bytes_{};
};

// Whether the export has a run record behind it: only a record gives the
// UTC offset, the logger's version or events.
bool FromRecord(const GridSettings& settings) {
  return settings.UtcOffsetSeconds || !settings.LoggerVersion.empty() || !settings.Events.empty();
}

class Hdf5GridFile final : public recording::GridSink {
 public:
  Hdf5GridFile(platform::OutputFile& out, const GridSettings& settings, bool compress)
      : settings_(settings),
        path_(out.Path()),
        prepared_((PrepareHdf5(), true)),
        invalidType_(InvalidRowType(path_)),
        strayType_(StrayRowType(path_)),
        file_(Create(out.WorkingPath())),
        counts_(file_.Get(), "counts", CellLayout(H5T_STD_I16LE, sizeof(std::int16_t), compress),
                path_),
        missing_(file_.Get(), "missing", MissingLayout(), path_),
        invalid_(file_.Get(), "invalid_words", ListLayout(invalidType_, kInvalidRowBytes, compress), path_),
        stray_(file_.Get(), "stray_words", ListLayout(strayType_, kStrayRowBytes, compress), path_) {
    Hdf5Attributes counts(counts_.Dataset(), path_);
    counts.Double("scale_factor", VoltsPerCount());
    counts.Double("add_offset", 0.0);
    counts.Text("units", "V");
    counts.Text("raw_units", "counts");
  }

  void Scans(std::uint64_t first, std::size_t scans, std::span<const std::int16_t> counts,
             std::span<const std::uint8_t> missing) override {
    const std::size_t cells = scans * settings_.Channels;
    if (counts.size() != cells || missing.size() != cells) {
      throw std::logic_error("a block of scans whose cells are not its scans' channels");
    }
    if (!firstScan_) firstScan_ = first;
    if (first != *firstScan_ + counts_.Rows()) throw std::logic_error("a block of scans out of order");
    counts_.Append({reinterpret_cast<const std::uint8_t*>(counts.data()), counts.size_bytes()});
    missing_.Append(missing);
  }

  void Invalid(const recording::InvalidWord& word) override {
    invalid_.Append(PackedRow<kInvalidRowBytes>().Put(0, word.Word).Put(8, word.Payload).Bytes());
  }

  void Stray(const recording::StrayWord& word) override {
    stray_.Append(PackedRow<kStrayRowBytes>().Put(0, word.Word).Put(8, word.Channel).Put(9, word.Counts).Bytes());
  }

  void End(const recording::GridTotals& totals) override {
    if (totals.Scans != counts_.Rows() || totals.InvalidWords != invalid_.Rows() ||
        totals.StrayWords != stray_.Rows()) {
      throw std::logic_error("the grid's totals differ from what it handed over");
    }
    const std::uint64_t scans = counts_.Rows();
    const std::uint64_t invalidWords = invalid_.Rows();
    const std::uint64_t strayWords = stray_.Rows();
    counts_.Finish();
    missing_.Finish();
    invalid_.Finish();
    stray_.Finish();
    if (FromRecord(settings_)) WriteHdf5Events(file_.Get(), settings_.Events, firstScan_.value_or(0), path_);

    Hdf5Attributes root(file_.Get(), path_);
    root.Double("word_rate_hz", settings_.WordRate);
    root.Double("sample_rate_hz", settings_.SampleRate());
    root.Unsigned32("channels", settings_.Channels);
    root.Text("range", settings_.Range);
    root.Double("full_scale_volts", settings_.FullScaleVolts);
    root.Double("volts_per_count", VoltsPerCount());
    root.Unsigned8("differential", settings_.Differential ? 1 : 0);
    if (settings_.LocalStart) {
      root.Text("start_local", format::Iso8601Start(*settings_.LocalStart, settings_.UtcOffsetSeconds));
      if (settings_.UtcOffsetSeconds) {
        root.Text("start_utc", format::Iso8601StartUtc(*settings_.LocalStart, *settings_.UtcOffsetSeconds));
      }
    }
    root.Text("source_file", settings_.SourceFile);
    root.Text("logger_version", settings_.LoggerVersion);
    root.Unsigned64("scans", scans);
    // The gridder's count of the cells it left missing: counting the
    // blocks' cells again here cost a tenth of the export.
    root.Unsigned64("missing_cells", totals.MissingCells);
    root.Unsigned64("invalid_words", invalidWords);
    root.Unsigned64("stray_words", strayWords);
    // Closed here, not in the destructor: the file is complete on the disk
    // before the caller gives it its name.
    if (!file_.Close()) ThrowHdf5Failure(path_);
  }

 private:
  Hdf5Object Create(const std::string& workingPath) {
    if (workingPath.empty()) throw std::logic_error("the HDF5 export writes a disk file by its name");
    const Hdf5Object creation(Checked(H5Pcreate(H5P_FILE_CREATE), path_), H5Pclose);
    Checked(H5Pset_obj_track_times(creation.Get(), false), path_);
    // The library's earliest format (its default): files that older h5py,
    // MATLAB and netCDF read. Closing the file closes whatever of it is
    // still open, so that nothing of it is written after End.
    const Hdf5Object access(Checked(H5Pcreate(H5P_FILE_ACCESS), path_), H5Pclose);
    Checked(H5Pset_fclose_degree(access.Get(), H5F_CLOSE_STRONG), path_);
    return Hdf5Object(Checked(H5Fcreate(workingPath.c_str(), H5F_ACC_TRUNC, creation.Get(), access.Get()), path_),
                      H5Fclose);
  }

  hsize_t ChunkScans() const { return std::max<hsize_t>(1, kChunkBytes / (settings_.Channels * sizeof(std::int16_t))); }

  Hdf5Rows::Layout CellLayout(hid_t fileType, std::size_t cellBytes, bool compressed) const {
    return {.FileType = fileType,
            .RowBytes = cellBytes * settings_.Channels,
            .Columns = settings_.Channels,
            .ChunkRows = ChunkScans(),
            .Shuffle = compressed,
            .Deflate = compressed};
  }

  // Nearly all zeros: always deflated (one byte a cell has nothing to
  // shuffle), and its chunks of zeros left out.
  Hdf5Rows::Layout MissingLayout() const {
    Hdf5Rows::Layout layout = CellLayout(H5T_STD_U8LE, 1, false);
    layout.Deflate = true;
    layout.SkipZeroChunks = true;
    return layout;
  }

  static Hdf5Rows::Layout ListLayout(const Hdf5Object& type, std::size_t rowBytes, bool compressed) {
    return {.FileType = type.Get(),
            .RowBytes = rowBytes,
            .ChunkRows = kListChunkRows,
            .Shuffle = compressed,
            .Deflate = compressed};
  }

  double VoltsPerCount() const { return settings_.FullScaleVolts / 32768.0; }

  const GridSettings settings_;
  const std::string path_;
  bool prepared_;  // before the first member that calls the library
  Hdf5Object invalidType_;
  Hdf5Object strayType_;
  Hdf5Object file_;
  Hdf5Rows counts_;
  Hdf5Rows missing_;
  Hdf5Rows invalid_;
  Hdf5Rows stray_;
  std::optional<std::uint64_t> firstScan_;
};

}  // namespace

std::unique_ptr<recording::GridSink> MakeHdf5Export(platform::OutputFile& out, const GridSettings& settings,
                                                    bool compress) {
  return std::make_unique<Hdf5GridFile>(out, settings, compress);
}

}  // namespace logconvert
