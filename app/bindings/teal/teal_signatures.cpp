// TealGetSignData: one electronic signature of a Teal file.
#include "app/bindings/teal/teal_binding.h"
#include "app/bindings/teal/teal_code_texts.h"
#include "app/bindings/teal/teal_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// The status the local starts with, and the code turned into the unsigned text when the slot or
// the block is missing.
constexpr std::int32_t kNotSigned = -1;

}  // namespace

bool DllTealFileAccess::TealGetSignData(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                                        TealSignature& signature) {
  return fileProcedure(
      "TealGetSignData()", hFile, FileName, false, [&] { signature = {}; },
      [&](services::Trap&, const ScopedReader& file) { return readSignature(file.handle(), Index, signature); });
}

// Has three outcomes. A missing slot or signature block returns true with only the status text
// set. Any other failing status returns false. Success fills a local TealSignature and moves it
// into signature in one step.
bool DllTealFileAccess::readSignature(std::uint32_t handle, std::int32_t index, TealSignature& signature) {
  std::int32_t status = kNotSigned, eighths = 0;
  std::uint32_t time = 0;
  LibraryText signer(TEAL_SIGNER_SIZE), comment(TEAL_SIGN_COMMENT_SIZE), hardwareId(TEAL_SIGN_TEXT_SIZE);
  const std::int32_t read = functions_.DllTealgetEachSigninSts(handle, index, &status, signer.blank(), comment.blank(),
                                                               &time, &eighths, hardwareId.blank());
  // A slot the file does not have, or a file without signatures, is unsigned.
  if (read == TEAL_STATUS_NO_RECORD || read == TEAL_STATUS_NO_BLOCK) {
    // Under TealGetSignData the reset lambda has already emptied signature, so only the status
    // needs setting.
    signature.status = tealSignatureStatusText(kNotSigned);
    return true;
  }
  if (read != TEAL_STATUS_OK) return false;
  TealSignature s;
  // The status code comes from the library, and the text for it is looked up.
  s.status = tealSignatureStatusText(status);
  s.signer = trimmedFiltered(signer);
  s.comment = trimmedFiltered(comment);
  s.hardwareId = trimmedFiltered(hardwareId);
  const RecorderTimeFormat format(context_.regionalSettings);
  // A time of 0 or less, or eighths outside 0 to 7, leave date and time empty.
  const TimeTexts texts = TealTimeText(toDateTime_, format, static_cast<std::int32_t>(time), eighths);
  s.date = texts.dateText;
  s.time = texts.clockMsText;
  signature = std::move(s);
  return true;
}

}  // namespace qm::bindings
