/*
 * Turns an export form into the sink that writes it, and into the form's file ending and name.
 * Each function is one switch over the same enum, so a new form needs a case in all three. HDF5
 * receives only the compression flag; the other two sinks receive the whole options.
 */
#include "export/Exporters.h"

#include <stdexcept>

#include "export/EdfExport.h"
#include "export/Hdf5Export.h"
#include "export/WavExport.h"

namespace logconvert {
std::unique_ptr<recording::GridSink> MakeExport(ExportForm form, platform::OutputFile& out,
                                                const recording::GridSettings& settings,
                                                const ExportOptions& options) {
  switch (form) {
    case ExportForm::Hdf5: return MakeHdf5Export(out, settings, options.Compress);
    case ExportForm::Edf: return MakeEdfExport(out, settings, options);
    case ExportForm::Wav: return std::make_unique<WavExport>(out, settings, options);
  }
  // Reached by a value with no case above, whereas the two lookups below answer it with an empty
  // string.
  throw std::logic_error("an export form without its writer");
}

std::string_view ExportEnding(ExportForm form) {
  switch (form) {
    case ExportForm::Hdf5: return ".h5";
    case ExportForm::Edf: return ".edf";
    case ExportForm::Wav: return ".wav";
  }
  return "";
}

std::string_view ExportName(ExportForm form) {
  switch (form) {
    case ExportForm::Hdf5: return "hdf5";
    case ExportForm::Edf: return "edf";
    case ExportForm::Wav: return "wav";
  }
  return "";
}

}  // namespace logconvert
