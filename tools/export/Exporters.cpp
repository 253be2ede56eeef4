#include "export/Exporters.h"

#include "ToolError.h"
#include "export/EdfExport.h"
#include "export/Hdf5Export.h"
#include "export/WavExport.h"

namespace logconvert {
namespace {

[[noreturn]] void NotBuiltYet(ExportForm form) {
  throw UsageError("-f " + std::string(ExportName(form)) + ": this export is not built yet");
}

}  // namespace

std::unique_ptr<recording::GridSink> MakeExport(ExportForm form, platform::OutputFile& out,
                                                const recording::GridSettings& settings,
                                                const ExportOptions& options) {
  switch (form) {
    case ExportForm::Hdf5: return MakeHdf5Export(out, settings, options.Compress);
    case ExportForm::Edf: return MakeEdfExport(out, settings, options);
    case ExportForm::Wav: return std::make_unique<WavExport>(out, settings, options);
  }
  NotBuiltYet(form);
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
