/*
 * Keeps the record of a source's conversion step beside the source. A step becomes one line of
 * four blank-separated fields: the failed flag, the name part, the original and the backup name,
 * each percent-escaped so that blanks inside a field survive. stepOf reads such a line back the
 * same way. written_ marks that a record exists under name_, so renamed moves it and done strikes
 * it only after a write or a takeOver.
 */
#include "app/engine/source_step.h"

#include <string_view>
#include <vector>

#include "platform/percent_escapes.h"
#include "platform/run_record.h"

namespace qm::engine {
namespace {

// The fields of a step, blank-separated, each with its blanks escaped.
std::string escaped(std::string_view text) {
  return platform::percentEscaped(text, [](unsigned char c) { return c == ' ' || c == '%'; });
}

std::string textOf(const SourceStep& step) {
  return std::string(step.failed ? "1" : "0") + " " + escaped(step.namePart) + " " + escaped(step.original) + " " +
         escaped(step.backupName);
}

std::optional<SourceStep> stepOf(std::string_view text) {
  std::vector<std::string> fields;
  // Each blank ends one field and the text after the last blank is the fourth field. A line reads
  // back only with exactly three fields before that one, a flag of 0 or 1 and a non-empty
  // original.
  for (std::size_t blank; (blank = text.find(' ')) != std::string_view::npos; text.remove_prefix(blank + 1)) {
    const auto field = platform::percentUnescaped(text.substr(0, blank));
    if (!field) return std::nullopt;
    fields.push_back(*field);
  }
  const auto last = platform::percentUnescaped(text);
  if (!last || fields.size() != 3 || (fields[0] != "0" && fields[0] != "1") || fields[2].empty()) return std::nullopt;
  return SourceStep{fields[0] == "1", fields[1], fields[2], *last};
}

}  // namespace

std::optional<SourceStep> SourceStepRecord::takeOver() {
  const auto text = platform::takeOverSourceStep(folder_, name_, fd_);
  if (!text) return std::nullopt;
  written_ = true;
  const auto step = stepOf(*text);
  // A step this version cannot read is not taken: the source is converted again.
  if (!step) done();
  if (step) step_ = *step;
  return step;
}

void SourceStepRecord::write(const SourceStep& step) {
  step_ = step;
  written_ = true;
  platform::recordSourceStep(folder_, name_, fd_, textOf(step));
}

void SourceStepRecord::renamed(const std::string& name) {
  if (!written_ || name == name_) {
    name_ = name;
    return;
  }
  // Writing under the new name comes before striking the old one, so between the two calls the
  // step stays recorded under one name or the other.
  platform::recordSourceStep(folder_, name, fd_, textOf(step_));
  platform::recordStruck(folder_, name_, platform::identityOf(fd_));
  name_ = name;
}

void SourceStepRecord::done() {
  if (!written_) return;
  written_ = false;
  platform::recordStruck(folder_, name_, platform::identityOf(fd_));
}

}  // namespace qm::engine
