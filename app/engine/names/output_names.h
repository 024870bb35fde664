// The names of the files one conversion makes: as the converter writes them,
// after success and after failure (".Error." names), and the choice of a
// target base under which none of them exists yet, so that no output ever
// replaces an existing file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::engine {

// Output kinds of [file] targetformat.
inline constexpr std::int32_t kKindCsv = 0;
inline constexpr std::int32_t kKindWorksheet = 1;
inline constexpr std::int32_t kKindTemplate = 2;
inline constexpr std::int32_t kKindCustomerText = 3;

// The output kind of a [file] targetformat value; nothing for a value that
// names none.
std::optional<std::int32_t> outputKind(double targetformat);

struct OutputNaming {
  std::int32_t kind = kKindCsv;
  // The caller named the final file itself: CSV and customer text end under
  // the target base, with no extension added.
  bool explicitTarget = false;
  std::string fileextension;      // CSV: [file] fileextension
  std::string workbookExtension;  // template: the output extension with its dot
  // Template: the suffix of the separate alarm and message workbook.
  std::optional<std::string> alarmSuffix;
};

struct OutputFile {
  std::string written;  // as the converter writes it
  std::string final;    // after success
  std::string failed;   // after failure
};

// The main output, then the alarm and message workbook when there is one;
// nothing for a kind outside 0 to 3.
std::vector<OutputFile> outputFiles(const OutputNaming& naming, const std::string& targetBase);

// The target base itself when none of its output files exists, else the
// first free one numbered from 1 as a taken file name is: "<base><n>", or
// for an explicit target "<name without extension><n>.<extension>". Throws
// std::runtime_error when no free name is found.
std::string freeTargetBase(const OutputNaming& naming, const std::string& targetBase);

}  // namespace qm::engine
