// TealGetFileElements: the target-name elements of a Teal file's header.
#include <algorithm>
#include <array>

#include "app/bindings/teal_binding.h"
#include "app/bindings/teal_header.h"
#include "app/services/error_report.h"
#include "app/services/program_context.h"

namespace qm::bindings {
namespace {

using services::TargetNameElements;

constexpr std::array<std::string TargetNameElements::*, 6> kGroupElements = {
    &TargetNameElements::ti_1, &TargetNameElements::ti_2, &TargetNameElements::ti_3,
    &TargetNameElements::ti_4, &TargetNameElements::ti_5, &TargetNameElements::ti_6};
constexpr std::array<std::string TargetNameElements::*, 3> kCommentElements = {
    &TargetNameElements::ti_C1, &TargetNameElements::ti_C2, &TargetNameElements::ti_C3};

// At least `width` digits; a minus sign stands in front of the zeros (-1
// gives -01).
std::string digits(std::int32_t value, std::size_t width) {
  std::string text = std::to_string(value < 0 ? -static_cast<std::int64_t>(value) : value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return value < 0 ? "-" + text : text;
}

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
  const auto shownGroups = std::min<std::int32_t>(basic.groups, static_cast<std::int32_t>(kGroupElements.size()));
  for (std::int32_t g = 0; g < shownGroups; ++g) {
    LibraryText name(TEAL_GROUP_NAME_SIZE);
    std::int32_t members = 0;
    if (functions_.DllTealgetGroupInfo(handle, g, name.blank(), &members) != TEAL_STATUS_OK) return false;
    elements.*kGroupElements[static_cast<std::size_t>(g)] = nameElement(name);
  }

  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  functions_.DllTealtoDateTime(static_cast<std::int32_t>(cnct.firstTime), &year, &month, &day, &hour, &minute, &second);
  if (year != 0) {  // a start time the library cannot split leaves the time elements empty
    elements.ti_DD = digits(day, 2);
    elements.ti_MM = digits(month, 2);
    elements.ti_HH = digits(hour, 2);
    elements.ti_mm = digits(minute, 2);
    elements.ti_SS = digits(second, 2);
    elements.ti_YY = digits(year % 100, 2);
    // The year as the library split it, not guessed from its last two digits.
    elements.ti_YYYY = std::to_string(year);
  }

  TealBatchHead batch;
  const std::int32_t batchStatus = readBatchHead(functions_, handle, batch);
  if (batchStatus != TEAL_STATUS_OK && batchStatus != TEAL_STATUS_NO_RECORD) return false;
  if (batchStatus == TEAL_STATUS_NO_RECORD || batch.present <= 0) {
    elements.ti_LL = "00";
    elements.ti_LLL = "000";
    elements.ti_LLLL = "0000";
    return true;
  }
  elements.ti_B = nameElement(batch.name);
  elements.ti_L = std::to_string(batch.number);
  elements.ti_LL = digits(batch.number, 2);
  elements.ti_LLL = digits(batch.number, 3);
  elements.ti_LLLL = digits(batch.number, 4);
  for (std::size_t c = 0; c < kCommentElements.size(); ++c) {
    LibraryText user(TEAL_COMMENT_USER_SIZE), text(TEAL_COMMENT_SIZE);
    std::uint32_t time = 0;
    std::int32_t eighths = 0;
    if (functions_.DllTealgetBatchComment(handle, static_cast<std::int32_t>(c), user.blank(), &time, &eighths,
                                          text.blank()) != TEAL_STATUS_OK) {
      return false;
    }
    // The text set keeps blanks and slashes; the engine makes the element
    // safe as a file name when it substitutes it.
    elements.*kCommentElements[c] = trimmedFiltered(text);
  }
  return true;
}

}  // namespace qm::bindings
