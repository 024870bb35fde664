// VelGetFileElements: the target-name elements of a Vel file's header.
#include <algorithm>
#include <array>

#include "app/bindings/vel_binding.h"
#include "app/services/error_report.h"
#include "app/services/program_context.h"

namespace qm::bindings {
namespace {

using services::TargetNameElements;

// Member pointers to the four group elements, so group g from 0 to 3 is stored in ti_1 to ti_4.
constexpr std::array<std::string TargetNameElements::*, 4> kGroupElements = {
    &TargetNameElements::ti_1, &TargetNameElements::ti_2, &TargetNameElements::ti_3, &TargetNameElements::ti_4};

// At least `width` digits.
std::string digits(std::int32_t value, std::size_t width) {
  std::string text = std::to_string(value);
  // Only non-negative values are padded. With width 2, 7 gives "07", 123 stays "123" and -5 stays
  // "-5".
  if (value >= 0 && text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

// All results go into context_.targetNameElements, and clear is handed to procedure as the reset
// of exactly those elements.
bool DllVelFileAccess::VelGetFileElements(const std::string& FileName) {
  TargetNameElements& elements = context_.targetNameElements;
  const auto clear = [&] { services::sub_resetfileelements(elements); };
  return procedure("VelGetFileElements()", false, clear, [&](services::Trap& trap) {
    const ScopedReader file = reader(0, FileName);
    if (!file.isOpen()) return false;
    const std::uint32_t handle = file.handle();
    VelStartStop times;
    // The start and stop times are read first. If that fails, nothing of the header is read.
    if (!readStartStop(handle, times)) return false;

    trap.step(20);
    std::int16_t type = 0, batchNumber = 0;
    std::int32_t batchFlag = 0;
    LibraryText serial(VEL_SERIAL_SIZE), message(VEL_FILE_MESSAGE_SIZE), user(VEL_USER_SIZE),
        batchText(VEL_BATCH_TEXT_SIZE), batchName(VEL_BATCH_TEXT_SIZE), comment1(VEL_COMMENT_SIZE),
        comment2(VEL_COMMENT_SIZE), comment3(VEL_COMMENT_SIZE);
    if (functions_.DllVelgetInfo2File(handle, &type, serial.blank(), nullptr, nullptr, nullptr, nullptr,
                                      message.blank(), nullptr, nullptr, nullptr, nullptr, nullptr, user.blank(),
                                      nullptr, user.blank(), &batchFlag, batchText.blank(), batchText.blank(),
                                      batchText.blank(), batchName.blank(), &batchNumber, user.blank(), nullptr,
                                      nullptr, comment1.blank(), comment2.blank(), comment3.blank(), nullptr,
                                      nullptr, nullptr, nullptr) != VEL_STATUS_OK) {
      return false;
    }
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    functions_.DllVeltoDateTime(times.lStartTime, &year, &month, &day, &hour, &minute, &second);

    trap.step(30);
    // The name-element set holds no blank: trimming is done by the filter.
    elements.ti_F = nameElement(message);
    elements.ti_S = nameElement(serial);
    for (std::size_t g = 0; g < kGroupElements.size(); ++g) {
      std::string name;
      std::int32_t count = 0;
      readGroupName(handle, static_cast<std::int32_t>(g), name, count);
      // Every '/' is removed from a group name, so "Line/2" becomes "Line2".
      name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
      elements.*kGroupElements[g] = std::move(name);
    }
    if (year != 0) {  // a start time the library cannot split leaves the time elements empty
      elements.ti_DD = digits(day, 2);
      elements.ti_MM = digits(month, 2);
      elements.ti_HH = digits(hour, 2);
      elements.ti_mm = digits(minute, 2);
      elements.ti_SS = digits(second, 2);
      // Only the last two digits are kept, padded, so a year ending in 05 gives "05".
      elements.ti_YY = digits(year % 100, 2);
      // The year as the library split it, not guessed from its last two digits.
      elements.ti_YYYY = std::to_string(year);
    }
    // When the batch flag is below 1, the padded batch numbers read as zeros and ti_B, ti_L and
    // the comments are not written.
    if (batchFlag < 1) {
      elements.ti_LL = "00";
      elements.ti_LLL = "000";
      elements.ti_LLLL = "0000";
    } else {
      elements.ti_B = nameElement(batchName);
      elements.ti_L = std::to_string(batchNumber);
      // Batch number 7 gives ti_L "7", ti_LL "07", ti_LLL "007" and ti_LLLL "0007".
      elements.ti_LL = digits(batchNumber, 2);
      elements.ti_LLL = digits(batchNumber, 3);
      elements.ti_LLLL = digits(batchNumber, 4);
      elements.ti_C1 = nameElement(comment1);
      elements.ti_C2 = nameElement(comment2);
      elements.ti_C3 = nameElement(comment3);
    }
    return true;
  });
}

}  // namespace qm::bindings
