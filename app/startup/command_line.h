// The command line: one program argument per item. An item is a switch or a
// prefixed value, written as "/SOURCE:<file>" and "/DEBUG" or as
// "--source=<file>" and "--debug" (letter case ignored), or the path of an
// existing file or folder, which is the file to convert.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/services/program/startup_settings.h"
#include "app/startup/startup_request.h"

namespace qm::startup {

// Replaces `items` by the arguments that are not empty, each as given (not
// trimmed), and returns their number. Without arguments the
// result is 0 and `items` stays as it was.
std::int32_t fkt_splitcommandline(std::vector<std::string>& items, const std::vector<std::string>& arguments);

// Tests every item, first to last, against every switch and prefix; a later
// item wins. A switch written "/WORD" may carry the file to convert after one
// separating character ("/DEBUG /data/a.qnd" as one argument); written
// "--word" it carries it after "=". Sets the switches in `settings` and
// `request` and the values in `request`; other fields stay as they are.
void readCommandItems(const std::vector<std::string>& items, services::StartupSettings& settings,
                      StartupRequest& request);

}  // namespace qm::startup
