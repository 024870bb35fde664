// TealGetOperatingLogInf: the operation log of a Teal file, with the
// messages of its codes and actions from the message file of the language.
#include "app/bindings/teal/teal_binding.h"
#include "app/bindings/teal/teal_code_texts.h"
#include "app/bindings/teal/teal_time_texts.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/reports/error_report.h"
#include "app/services/helpers/hex_text.h"
#include "app/services/ini_registry/ini_profile.h"
#include "app/services/files/path_tests.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

constexpr char kMessageFileExtension[] = ".bin";
constexpr char kFallbackMessageFile[] = "english.bin";
constexpr char kCodeSection[] = "TealErrorWarning";
constexpr char kActionSection[] = "TealMessages";

}  // namespace

std::string DllTealFileAccess::messageFile() const {
  const std::string& language = context_.options.language;
  if (!language.empty()) {
    const std::string own = services::Cls_APIFile::GetFileNoExtension(language) + kMessageFileExtension;
    if (services::fkt_pathfileexists(own)) return own;
  }
  const std::string fallback = context_.program.folder + "/" + kFallbackMessageFile;
  return services::fkt_pathfileexists(fallback) ? fallback : std::string();
}

bool DllTealFileAccess::TealGetOperatingLogInf(std::uint32_t hFile, const std::string& FileName, std::int32_t Count,
                                               std::vector<TealLogEntry>& log) {
  return procedure(
      "TealGetOperatingLogInf()", false, [&] { log.clear(); },
      [&](services::Trap& trap) {
        // Worked out on every call, before the file is opened; only read: a
        // missing message file is never created.
        const std::string messages = messageFile();
        const ScopedReader file = reader(hFile, FileName);
        if (!file.isOpen()) return false;
        trap.step(20);
        // The value of the key as hex pairs of recorder code-page bytes; empty
        // for a missing key or bad hex.
        const auto message = [&](const char* section, std::int32_t key) {
          if (messages.empty()) return std::string();
          const std::string hex = services::fkt_readini(messages, section, std::to_string(key), "");
          const std::string bytes = services::fkt_hextostr(hex);
          return platform::toUtf8(bytes, codePage_);
        };
        const RecorderTimeFormat format(context_.regionalSettings);
        TealScanTimeTexts times(toDateTime_, format);
        std::vector<TealLogEntry> entries;
        for (std::int32_t i = 0; i < Count; ++i) {
          std::uint32_t time = 0, sequence = 0, configSerial = 0, dataNumber = 0, code = 0;
          std::int32_t eighths = 0, inputType = 0, action = 0;
          LibraryText user(TEAL_LOG_USER_SIZE), detail(TEAL_LOG_DETAIL_SIZE);
          // A log without codes leaves the code 0: its entries read by action.
          if (functions_.DllTealgetEachOpeLoginf(file.handle(), i, &time, &eighths, &sequence, &configSerial,
                                                 &dataNumber, &inputType, &action, user.blank(), &code,
                                                 detail.blank()) != TEAL_STATUS_OK) {
            return false;
          }
          TealLogEntry e;
          e.entryNumber = i;
          e.serialNumber = static_cast<std::int32_t>(sequence);
          e.configSerialNumber = static_cast<std::int32_t>(configSerial);
          e.dataNumber = static_cast<std::int32_t>(dataNumber);
          const auto signedCode = static_cast<std::int32_t>(code);
          e.inputType = tealLogCodePrefix(signedCode) + tealLogInputTypeText(inputType);
          if (signedCode > 0) {
            e.message = message(kCodeSection, signedCode);
            e.action = "Code" + std::to_string(signedCode);
          } else {
            e.action = tealActionText(action);
            e.message = tealActionKnown(action) ? message(kActionSection, action) : e.action;
          }
          e.user = filtered(user);
          times.dateAndClock(time, eighths, e.date, e.time);
          entries.push_back(std::move(e));
        }
        log = std::move(entries);
        return true;
      });
}

}  // namespace qm::bindings
