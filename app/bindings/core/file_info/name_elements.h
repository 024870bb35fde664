// The target-name elements every family's GetFileElements procedure sets
// alike: those of the start time, the groups, the batch number and the batch
// comments.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/bindings/core/time_texts/calendar_time_texts.h"
#include "app/services/program/target_name_elements.h"

namespace qm::bindings {

// A start time as the library split it into calendar parts.
struct CalendarParts {
  std::int32_t year = 0;  // 0: the library could not split the time
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
};

CalendarParts splitCalendar(const CalendarSplit& split, std::int32_t seconds);

// ti_DD, ti_MM, ti_HH, ti_mm, ti_SS, ti_YY and ti_YYYY; left as they are for
// a time the library could not split.
void setStartTimeElements(services::TargetNameElements& elements, const CalendarParts& start);

// ti_1 to ti_36: the element of the group at `index` (from 0); none past them.
std::string services::TargetNameElements::*groupNameElement(std::int32_t index);

// ti_C1 to ti_C3: the elements of the batch's three comments.
inline constexpr std::array<std::string services::TargetNameElements::*, 3> kBatchCommentElements = {
    &services::TargetNameElements::ti_C1, &services::TargetNameElements::ti_C2, &services::TargetNameElements::ti_C3};

// ti_L to ti_LLLL of the batch number; without a batch only ti_LL to ti_LLLL,
// as zeros. A negative number keeps its digits unpadded, or with
// `zerosAfterSign` gets the zeros behind its minus sign (-1 gives -01).
void setBatchNumberElements(services::TargetNameElements& elements, std::optional<std::int32_t> number,
                            bool zerosAfterSign = false);

}  // namespace qm::bindings
