/*
 * Sorts what the line reader made of each text line into findings and samples, the samples going
 * to the tally directly or through the All Channels ordering.
 */
#include "TextLineCheck.h"

#include "format/LogFormat.h"

namespace logconvert {

void TextLineCheck::Note(const recording::LineRead& read) {
  if (read.LfEnd) result_.LfLineEnds.Note(read.Number);
  if (read.QuotesMissing) result_.QuotesMissing.Note(read.Number);
  if (read.Damage != nullptr) result_.BadLines.Note(LineDamage{read.Number, read.Damage});
  // The findings above come first because a line can have them and still be taken.
  if (!read.Taken()) return;
  const format::LineSamples& samples = read.Samples;
  if (form_ != format::lfAllChannels) {
    tally_.Add(samples.Items[0], read.Number);
  } else if (samples.Items[0].Invalid) {
    order_.Invalid(read.Number);
  } else {
    order_.Row(samples, read.Number);
  }
}

}  // namespace logconvert
