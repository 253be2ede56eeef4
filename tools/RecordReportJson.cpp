/*
 * Renders the run record's part of the check as one JSON object on a single line. Members collects
 * the key and value pairs in call order, and RecordJson feeds it from the record, the file's
 * tally, the comparison and the measured rate. Each key is written on every call, with null for a
 * value that is not known, so a reader can rely on the same set of keys.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "RecordReport.h"
#include "TextNumbers.h"

namespace logconvert {
namespace {

const std::string kNull = "null";

// A JSON object's members, one at a time, each value `null` when not known.
class Members {
 public:
  // `json` goes in as it stands, so it must already be valid JSON, quotes included, and `key` is
  // not escaped. An empty out_ marks the first member, which gets no comma: "found":true, then
  // ,"usable":true.
  void Raw(const char* key, const std::string& json) {
    out_ += (out_.empty() ? "\"" : ",\"") + std::string(key) + "\":" + json;
  }
  void Text(const char* key, const std::optional<std::string_view>& text) {
    Raw(key, text ? JsonString(*text) : kNull);
  }
  // Int is deduced from the optional itself, so a plain integer does not compile here; callers
  // wrap it in std::optional first.
  template <typename Int>
  void Count(const char* key, const std::optional<Int>& count) {
    Raw(key, count ? Decimal(*count) : kNull);
  }
  void Number(const char* key, const std::optional<double>& number) { Raw(key, number ? Shortest(*number) : kNull); }
  void Flag(const char* key, const std::optional<bool>& flag) { Raw(key, flag ? (*flag ? "true" : "false") : kNull); }

  std::string Object() const { return "{" + out_ + "}"; }

 private:
  std::string out_;
};

// The codes carry their own quotes because they are passed to Raw, not Text.
const char* PlacedCode(RecordComparison::Placed where) {
  switch (where) {
    case RecordComparison::Placed::AtBreaks: return "\"breaks\"";
    case RecordComparison::Placed::WholeScans: return "\"whole_scans\"";
    case RecordComparison::Placed::StartOrEnd: return "\"start_or_end\"";
  }
  return "null";
}

}  // namespace

std::string RecordJson(const CheckResult& result) {
  const recording::RunRecord& record = result.Record;
  // Usable must imply that Start is set, as it is dereferenced unchecked. `end` and `last` depend
  // on `s` too, so nothing is taken from an unusable record's end or progress lines.
  const recording::RunStart* s = record.Usable ? &*record.Start : nullptr;
  const recording::RunEnd* end = s != nullptr && record.End ? &*record.End : nullptr;
  const recording::RunProgress* last = s != nullptr && !record.Progress.empty() ? &record.Progress.back() : nullptr;
  const auto of = [&](auto member) { return s != nullptr ? std::optional(member(*s)) : std::nullopt; };
  Members m;
  m.Flag("found", record.Found);
  m.Flag("usable", record.Usable);
  m.Text("program", of([](const auto& x) { return std::string_view(x.Program); }));
  m.Text("version", of([](const auto& x) { return std::string_view(x.Version); }));
  m.Count("board_index", of([](const auto& x) { return x.BoardIndex; }));
  m.Text("board_name", of([](const auto& x) { return std::string_view(x.BoardName); }));
  m.Count("range_index", of([](const auto& x) { return x.RangeIndex; }));
  m.Text("range", of([](const auto& x) { return std::string_view(x.Range); }));
  m.Number("full_scale_volts", of([](const auto& x) { return x.FullScaleVolts; }));
  m.Flag("differential", of([](const auto& x) { return x.Differential; }));
  m.Count("channels_typed", of([](const auto& x) { return x.ChannelsTyped; }));
  m.Count("scan_channels", of([](const auto& x) { return x.ScanChannels; }));
  // Counted from the file, so it is given even without a usable record.
  m.Count("scan_channels_seen", std::optional(result.Tally.ScanChannelsSeen));
  m.Text("rate_typed", of([](const auto& x) { return std::string_view(x.RateTyped); }));
  m.Number("word_rate", of([](const auto& x) { return x.WordRate; }));
  m.Count("format_code", of([](const auto& x) { return unsigned{x.FormatCode}; }));
  m.Text("format", of([](const auto& x) { return std::string_view(x.Format); }));
  m.Count("buffer_bytes", of([](const auto& x) { return x.BufferBytes; }));
  // BufferSeconds is itself optional: null can also mean a usable record without it.
  m.Number("buffer_seconds", s != nullptr ? s->BufferSeconds : std::nullopt);
  const std::optional<std::string> localStart = s != nullptr ? std::optional(s->LocalStart.Text()) : std::nullopt;
  const std::optional<std::string> startUtc = s != nullptr ? std::optional(s->LocalStart.Utc().Text()) : std::nullopt;
  m.Text("local_start", localStart);
  m.Text("start_utc", startUtc);
  // False, not null, when the record is unusable or has no end.
  m.Flag("ended", end != nullptr);
  m.Text("how", end != nullptr ? std::optional(end->How) : std::nullopt);
  m.Flag("durable", end != nullptr ? std::optional(end->Durable) : std::nullopt);
  const std::optional<std::string> localEnd = end != nullptr ? std::optional(end->LocalEnd.Text()) : std::nullopt;
  const std::optional<std::string> endUtc = end != nullptr ? std::optional(end->UtcEnd.Text()) : std::nullopt;
  m.Text("local_end", localEnd);
  m.Text("end_utc", endUtc);
  m.Count("words_written", end != nullptr ? std::optional(end->WordsWritten) : std::nullopt);
  m.Count("words_durable", last != nullptr ? std::optional(last->WordsDurable) : std::nullopt);
  m.Count("words_in_file", std::optional(result.Tally.Words));
  const auto& compared = result.Compared;
  // A comparison has one basis, so at most one of the two keys gets a number. With 1000 words
  // written and 990 in the file, difference is -10 and durable_difference null.
  const auto difference = [&](RecordComparison::Against by) {
    return compared && compared->By == by ? std::optional(compared->Difference()) : std::nullopt;
  };
  m.Count("difference", difference(RecordComparison::Against::Written));
  m.Count("durable_difference", difference(RecordComparison::Against::Durable));
  // More words than the durable count is no damage: 1200 against 1000 durable gives
  // durable_difference 200 and placed null.
  m.Raw("placed", compared && compared->Damage() ? PlacedCode(compared->Where) : kNull);
  const auto& rate = result.MeasuredRate;
  m.Number("rate_measured", rate ? std::optional(rate->WordsPerSecond) : std::nullopt);
  m.Number("rate_ppm", rate ? std::optional(rate->Ppm) : std::nullopt);
  m.Number("rate_ppm_uncertainty", rate ? std::optional(rate->PpmUncertainty) : std::nullopt);
  m.Count("rate_points", rate ? std::optional(rate->Points) : std::nullopt);
  m.Number("rate_seconds", rate ? std::optional(rate->Seconds) : std::nullopt);
  // Listed whether or not the record is usable; with no problems the value is [], not null.
  std::string problems;
  for (const recording::RecordProblem& problem : record.Problems) {
    problems += (problems.empty() ? "" : ",") + JsonString(problem.Text);
  }
  m.Raw("problems", "[" + problems + "]");
  return m.Object();
}

}  // namespace logconvert
