#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "recording/RunRecord.h"

namespace recording {

// The problems found in one record, each told once: a problem of a key
// already told only adds to "(and 3 more like it)" after the first's text,
// so that a record of a million bad lines tells one line, not a million.
class RecordProblems {
 public:
  // `text` without its final period.
  void Tell(RecordProblem::Kind kind, const std::string& key, std::string text);
  bool Told(RecordProblem::Kind kind) const;
  // Every problem in the order first told, each text a sentence.
  std::vector<RecordProblem> Sentences() const;

 private:
  struct Entry {
    RecordProblem Problem;
    std::size_t More = 0;
  };
  std::vector<Entry> told_;
  std::map<std::string, std::size_t, std::less<>> byKey_;
};

}  // namespace recording
