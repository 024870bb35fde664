// QNGetFileElements: the target-name elements of a QN file's header.
#include <optional>

#include "app/bindings/core/file_info/name_elements.h"
#include "app/bindings/qn/qn_binding.h"
#include "app/bindings/qn/qn_header.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

using services::TargetNameElements;

// The loop below also stops at the header's group count. A header with 9 groups fills ti_1 to ti_6
// only, and one with 2 groups leaves ti_3 to ti_6 untouched by this body.
constexpr std::uint32_t kGroupElements = 6;  // ti_1 to ti_6

}  // namespace

void DllQNFileAccess::QNGetFileElements(std::uint32_t hFile, const std::string& FileName) {
  // The elements live in the shared program context and are written in place. An early return
  // below leaves them as they were before this body ran.
  TargetNameElements& elements = context_.targetNameElements;
  const auto clear = [&] { services::sub_resetfileelements(elements); };
  procedure("QNGetFileElements()", clear, [&](services::Trap& trap) {
    const ScopedReader file = reader(hFile, FileName);
    if (!file.isOpen()) return;
    const std::optional<QNHeaderValues> header = readQNHeader(functions_, file.handle());
    if (!header) return;

    trap.step(20);
    elements.ti_F = commentText(file.handle(), header->commentLength);
    // Only unit 0's serial is taken. With no units, ti_S is not written.
    if (header->unitCount > 0) elements.ti_S = serialText(file.handle(), 0);

    trap.step(30);
    for (std::uint32_t group = 0; group < kGroupElements && group < header->groupCount; ++group) {
      const auto index = static_cast<std::int32_t>(group);
      // groupNameElement gives a pointer to a member, so index 0 to 5 selects ti_1 to ti_6 of the
      // same elements object.
      elements.*groupNameElement(index) = groupNameText(file.handle(), index);
    }

    trap.step(40);
    // Only the start seconds are split. The header's start milliseconds play no part in the
    // elements.
    setStartTimeElements(elements, splitCalendar(functions_.DllQNtoDateTime, header->startSeconds));
  });
}

}  // namespace qm::bindings
