/*
 * Folds problems that share a key into the first one told, whose place in told_ is kept in byKey_,
 * and adds the counts and periods only to the copies handed out.
 */
#include "recording/RecordProblems.h"

#include <algorithm>
#include <string>
#include <utility>

namespace recording {

void RecordProblems::Tell(RecordProblem::Kind kind, const std::string& key, std::string text) {
  // A new key gets the index its entry takes in the push below; for a known key the new kind and
  // text are dropped.
  const auto [place, added] = byKey_.try_emplace(key, told_.size());
  if (!added) {
    ++told_[place->second].More;
    return;
  }
  told_.push_back({{kind, std::move(text)}, 0});
}

bool RecordProblems::Told(RecordProblem::Kind kind) const {
  return std::any_of(told_.begin(), told_.end(), [&](const Entry& told) { return told.Problem.What == kind; });
}

std::vector<RecordProblem> RecordProblems::Sentences() const {
  std::vector<RecordProblem> out;
  out.reserve(told_.size());
  for (const Entry& told : told_) {
    RecordProblem problem = told.Problem;
    if (told.More > 0) problem.Text += " (and " + std::to_string(told.More) + " more like it)";
    problem.Text += '.';
    out.push_back(std::move(problem));
  }
  return out;
}

}  // namespace recording
