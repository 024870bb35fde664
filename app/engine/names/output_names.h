// The names of the files one conversion makes: as the converter writes them,
// after success and after failure (".Error." names), for the target base and
// for its numbered forms, each within the length the target folder takes.
#pragma once

#include <cstddef>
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
  std::size_t nameLimit = 255;  // the longest file name the target folder takes
};

struct OutputFile {
  std::string written;  // as the converter writes it (a workbook: see writtenWorkbook)
  std::string final;    // after success
  std::string failed;   // after failure
};

// The target base handed to the converter, and its outputs: the main one,
// then the alarm and message workbook when there is one.
struct OutputTarget {
  std::string base;
  std::vector<OutputFile> files;
};

// Where a template workbook's name is held before it is renamed to
// `finalPath`: the same file name in this user's hidden work folder of its
// target folder (platform::WorkFolder), in whose folder of the run it is
// stored and filled (OutputClaims). Fixed per name and user, so that the
// next run of the name finds what a killed run left there; the office, a
// workbook macro and the print job see the real file name.
std::string writtenWorkbook(const std::string& finalPath);

// The target base numbered `number` as a taken file name is numbered (0: the
// base itself; "<base><n>", or for an explicit target "<name without
// extension><n>.<extension>") with its outputs. An output written under a
// temporary name is written as "<base>.tmp", or with `writtenNumber` above 0
// as "<base>.<writtenNumber>.tmp" (the target base then ends in the number;
// the final names stay as they are). A name too long for the
// folder is cut at the end of its stem, never in the number or the suffix;
// the base is cut so that every name the converter writes fits. Throws
// std::length_error when a name does not fit even so; nothing is made of a
// kind outside 0 to 3.
OutputTarget outputTarget(const OutputNaming& naming, const std::string& targetBase, unsigned number,
                          unsigned writtenNumber = 0);

}  // namespace qm::engine
