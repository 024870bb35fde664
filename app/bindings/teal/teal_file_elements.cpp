// TealGetFileElements: the target-name elements of a Teal file's header.
#include <algorithm>

#include "app/bindings/core/file_info/name_elements.h"
#include "app/bindings/teal/teal_binding.h"
#include "app/bindings/teal/teal_header.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

using services::TargetNameElements;

constexpr std::int32_t kGroupElements = 6;  // ti_1 to ti_6

}  // namespace

bool DllTealFileAccess::TealGetFileElements(std::uint32_t hFile, const std::string& FileName) {
  TargetNameElements& elements = context_.targetNameElements;
  return fileProcedure(
      "TealGetFileElements()", hFile, FileName, false, [&] { services::sub_resetfileelements(elements); },
      [&](services::Trap&, const ScopedReader& file) {
        if (readElements(file.handle())) return true;
        services::sub_resetfileelements(elements);
        return false;
      });
}

bool DllTealFileAccess::readElements(std::uint32_t handle) {
  TargetNameElements& elements = context_.targetNameElements;
  // The name-element set holds no blank: trimming is done by the filter.
  TealBasicInfo basic;
  if (readBasicInfo(functions_, handle, basic) != TEAL_STATUS_OK) return false;
  elements.ti_F = nameElement(basic.message);

  TealConnectInfo cnct;
  if (readConnectInfo(functions_, handle, cnct) != TEAL_STATUS_OK) return false;
  elements.ti_S = nameElement(cnct.serial);

  // Only the groups the file has: no default name for a group it lacks.
  for (std::int32_t g = 0; g < std::min(basic.groups, kGroupElements); ++g) {
    LibraryText name(TEAL_GROUP_NAME_SIZE);
    std::int32_t members = 0;
    if (functions_.DllTealgetGroupInfo(handle, g, name.blank(), &members) != TEAL_STATUS_OK) return false;
    elements.*groupNameElement(g) = nameElement(name);
  }

  const auto startSeconds = static_cast<std::int32_t>(cnct.firstTime);
  setStartTimeElements(elements, splitCalendar(functions_.DllTealtoDateTime, startSeconds));

  TealBatchHead batch;
  const std::int32_t batchStatus = readBatchHead(functions_, handle, batch);
  if (batchStatus != TEAL_STATUS_OK && batchStatus != TEAL_STATUS_NO_RECORD) return false;
  if (batchStatus == TEAL_STATUS_NO_RECORD || batch.present <= 0) {
    setBatchNumberElements(elements, std::nullopt);
    return true;
  }
  elements.ti_B = nameElement(batch.name);
  setBatchNumberElements(elements, batch.number, true);
  for (std::size_t c = 0; c < kBatchCommentElements.size(); ++c) {
    LibraryText user(TEAL_COMMENT_USER_SIZE), text(TEAL_COMMENT_SIZE);
    std::uint32_t time = 0;
    std::int32_t eighths = 0;
    if (functions_.DllTealgetBatchComment(handle, static_cast<std::int32_t>(c), user.blank(), &time, &eighths,
                                          text.blank()) != TEAL_STATUS_OK) {
      return false;
    }
    // The text set keeps blanks and slashes; the engine makes the element
    // safe as a file name when it substitutes it.
    elements.*kBatchCommentElements[c] = trimmedFiltered(text);
  }
  return true;
}

}  // namespace qm::bindings
