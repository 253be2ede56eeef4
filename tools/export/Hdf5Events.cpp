/*
 * Writes the event list as a one-dimensional compound dataset in a single call. Two compound types
 * describe a row, one as it lies in memory and one as the file stores it, and the library converts
 * between them by member name. The rows only borrow the events' text, so the events must stay
 * unchanged until the write is done.
 */
#include "export/Hdf5Events.h"

#include <vector>

#include "export/Hdf5Attributes.h"
#include "export/Hdf5Failure.h"
#include "export/Hdf5Object.h"

namespace logconvert {
namespace {

struct EventRow {
  std::int64_t Scan;
  const char* Text;
};

}  // namespace

void WriteHdf5Events(hid_t file, std::span<const recording::GridEvent> events, std::uint64_t firstScan,
                     const std::string& path) {
  const Hdf5Object text = Utf8TextType(path);
  // Offsets and size come from the struct itself, so padding the compiler adds is accounted for.
  const Hdf5Object memoryType(Checked(H5Tcreate(H5T_COMPOUND, sizeof(EventRow)), path), H5Tclose);
  Checked(H5Tinsert(memoryType.Get(), "scan", HOFFSET(EventRow, Scan), H5T_NATIVE_INT64), path);
  Checked(H5Tinsert(memoryType.Get(), "text", HOFFSET(EventRow, Text), text.Get()), path);
  const Hdf5Object fileType(Checked(H5Tcreate(H5T_COMPOUND, 8 + H5Tget_size(text.Get())), path), H5Tclose);
  Checked(H5Tinsert(fileType.Get(), "scan", 0, H5T_STD_I64LE), path);
  Checked(H5Tinsert(fileType.Get(), "text", 8, text.Get()), path);
  Checked(H5Tpack(fileType.Get()), path);

  std::vector<EventRow> rows;
  rows.reserve(events.size());
  for (const recording::GridEvent& event : events) {
    // An event before the first scan gets a negative row: scan 5 with a first scan of 8 wraps in
    // unsigned arithmetic and casts back to -3.
    rows.push_back({static_cast<std::int64_t>(event.Scan - firstScan), event.Text.c_str()});
  }
  const hsize_t size[1] = {rows.size()};
  const Hdf5Object space(Checked(H5Screate_simple(1, size, nullptr), path), H5Sclose);
  const Hdf5Object properties(Checked(H5Pcreate(H5P_DATASET_CREATE), path), H5Pclose);
  Checked(H5Pset_obj_track_times(properties.Get(), false), path);
  Hdf5Object dataset(
      Checked(H5Dcreate2(file, "events", fileType.Get(), space.Get(), H5P_DEFAULT, properties.Get(), H5P_DEFAULT),
              path),
      H5Dclose);
  // With no events the dataset is still created, with zero rows.
  if (!rows.empty()) {
    Checked(H5Dwrite(dataset.Get(), memoryType.Get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, rows.data()), path);
  }
  // Closed by hand because the destructor would drop a failure.
  if (!dataset.Close()) ThrowHdf5Failure(path);
}

}  // namespace logconvert
