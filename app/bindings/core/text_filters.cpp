/*
 * Filters UTF-8 text by whole code points against a character set, trims the leading zeros of
 * number texts, and trims blanks. characters() cuts both the text and the set into slices whose
 * lengths come from sequenceLength. Each text character is then looked up in the set with
 * sameCharacter, which folds only ASCII capitals in text mode. Both fkt_ procedures open a
 * services::Trap under their own name, and any exception is caught and handed to it.
 */
#include "app/bindings/core/text_filters.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// The length of the UTF-8 sequence that starts with this byte; a byte that
// starts none counts as a character of its own.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  // A lead byte of 0xC0-0xDF starts two bytes, 0xE0-0xEF three and 0xF0-0xF7 four. A sequence cut
  // off by the end, or one with a following byte not of the form 10xxxxxx, makes the lead a
  // character of its own, so reads never pass the end.
  if (lead >= 0xC0 && lead < 0xE0) length = 2;
  else if (lead >= 0xE0 && lead < 0xF0) length = 3;
  else if (lead >= 0xF0 && lead < 0xF8) length = 4;
  if (at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequenceLength(text, at);
    out.push_back(text.substr(at, length));
    at += length;
  }
  return out;
}

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameCharacter(std::string_view a, std::string_view b, std::int32_t compareMode) {
  if (a.size() != b.size()) return false;
  if (compareMode != kTextCompare) return a == b;
  // Folding covers only A-Z, so a capital letter outside ASCII never matches its small form.
  return std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

}  // namespace

std::string fkt_StrFilter(services::ProgramContext& context, const std::string& text, const std::string& set,
                          bool keep, std::int32_t compareMode) {
  std::string result;
  services::Trap trap(context, "fkt_StrFilter()");
  try {
    trap.step(10);
    const std::vector<std::string_view> members = characters(set);
    for (const std::string_view c : characters(text)) {
      const bool found = std::any_of(members.begin(), members.end(),
                                     [&](std::string_view m) { return sameCharacter(c, m, compareMode); });
      // The result grows in place, so an exception part way through still returns what was kept up
      // to then.
      if (found == keep) result += c;
    }
  } catch (...) {
    trap.report();
  }
  return result;
}

std::string fkt_TrimNull(services::ProgramContext& context, const std::string& text) {
  services::Trap trap(context, "fkt_TrimNull");
  try {
    trap.step(10);
    const std::string& separator = context.options.decseparator;
    const std::size_t point = separator.empty() ? std::string::npos : text.find(separator);
    if (point == std::string::npos) return text;
    const bool negative = !text.empty() && text.front() == '-';
    // The character just before the separator always stays.
    std::size_t first = 0;
    while (first + 1 < point && (text[first] == '0' || text[first] == '-')) ++first;
    std::string rest = text.substr(first);
    // The minus can still head the rest when the scan stopped on it. For "-.5" the separator is at
    // 1, the loop never runs, and the rest is "-.5", so it is erased before the single minus is
    // prefixed.
    if (negative && !rest.empty() && rest.front() == '-') rest.erase(0, 1);
    return (negative ? "-" : "") + rest;
  } catch (...) {
    trap.report();
    return {};
  }
}

std::string trimmedBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace qm::bindings
