// VelGetFileElements: the target-name elements of a Vel file's header.
#include <algorithm>

#include "app/bindings/core/file_info/name_elements.h"
#include "app/bindings/vel/vel_binding.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

using services::TargetNameElements;

// Only the first four groups become name elements, whatever the file's group count.
constexpr std::int32_t kGroupElements = 4;  // ti_1 to ti_4

}  // namespace

bool DllVelFileAccess::VelGetFileElements(const std::string& FileName) {
  TargetNameElements& elements = context_.targetNameElements;
  // This is passed to procedure as its reset, so a failing read leaves the elements empty rather
  // than half-filled.
  const auto clear = [&] { services::sub_resetfileelements(elements); };
  return procedure("VelGetFileElements()", false, clear, [&](services::Trap& trap) {
    const ScopedReader file = reader(0, FileName);
    if (!file.isOpen()) return false;
    const std::uint32_t handle = file.handle();
    VelStartStop times;
    // The start time comes from the start/stop probe, so a file the probe cannot read yields no
    // elements.
    if (!readStartStop(handle, times)) return false;

    trap.step(20);
    std::int16_t type = 0, batchNumber = 0;
    std::int32_t batchFlag = 0;
    LibraryText serial(VEL_SERIAL_SIZE), message(VEL_FILE_MESSAGE_SIZE), user(VEL_USER_SIZE),
        batchText(VEL_BATCH_TEXT_SIZE), batchName(VEL_BATCH_TEXT_SIZE), comment1(VEL_COMMENT_SIZE),
        comment2(VEL_COMMENT_SIZE), comment3(VEL_COMMENT_SIZE);
    // The user and batchText buffers each receive several outputs and are never read afterwards;
    // only the serial, message, batch flag, name and number, and the comments are used.
    if (functions_.DllVelgetInfo2File(handle, &type, serial.blank(), nullptr, nullptr, nullptr, nullptr,
                                      message.blank(), nullptr, nullptr, nullptr, nullptr, nullptr, user.blank(),
                                      nullptr, user.blank(), &batchFlag, batchText.blank(), batchText.blank(),
                                      batchText.blank(), batchName.blank(), &batchNumber, user.blank(), nullptr,
                                      nullptr, comment1.blank(), comment2.blank(), comment3.blank(), nullptr,
                                      nullptr, nullptr, nullptr) != VEL_STATUS_OK) {
      return false;
    }
    // The start seconds are split into calendar parts by the library's own date conversion.
    const CalendarParts start = splitCalendar(functions_.DllVeltoDateTime, times.lStartTime);

    trap.step(30);
    // The name-element set holds no blank: trimming is done by the filter.
    elements.ti_F = nameElement(message);
    elements.ti_S = nameElement(serial);
    for (std::int32_t g = 0; g < kGroupElements; ++g) {
      std::string name;
      std::int32_t count = 0;
      // The result is ignored, so a group the library rejects gives an empty name instead of
      // failing the call.
      readGroupName(handle, g, name, count);
      // Slashes are dropped from group names; for example, "A/B" becomes "AB".
      name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
      elements.*groupNameElement(g) = std::move(name);
    }
    setStartTimeElements(elements, start);
    // Without a batch block, the batch-number elements are set to none and the batch name and
    // comment elements are not written.
    if (batchFlag < 1) {
      setBatchNumberElements(elements, std::nullopt);
    } else {
      elements.ti_B = nameElement(batchName);
      setBatchNumberElements(elements, batchNumber);
      elements.ti_C1 = nameElement(comment1);
      elements.ti_C2 = nameElement(comment2);
      elements.ti_C3 = nameElement(comment3);
    }
    return true;
  });
}

}  // namespace qm::bindings
