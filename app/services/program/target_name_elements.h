// The texts from which a target-name pattern is expanded: "$" and an
// element's name without its "ti_" prefix stands for the element ("$YYYY").
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm::services {

struct TargetNameElements {
  std::string ti_O, ti_B, ti_C, ti_C1, ti_C2, ti_C3;
  std::string ti_L, ti_LL, ti_LLL, ti_LLLL;
  std::string ti_F, ti_DD, ti_MM, ti_YY, ti_YYYY, ti_HH, ti_mm, ti_SS, ti_S;
  std::string ti_1, ti_2, ti_3, ti_4, ti_5, ti_6, ti_7, ti_8, ti_9, ti_10, ti_11, ti_12;
  std::string ti_13, ti_14, ti_15, ti_16, ti_17, ti_18, ti_19, ti_20, ti_21, ti_22, ti_23, ti_24;
  std::string ti_25, ti_26, ti_27, ti_28, ti_29, ti_30, ti_31, ti_32, ti_33, ti_34, ti_35, ti_36;
};

struct TargetNameElement {
  std::string_view token;  // the name after "$", letter case as written
  std::string TargetNameElements::*text;
};

inline constexpr std::size_t kTargetNameElementCount = 55;
// Every element with its pattern token.
extern const std::array<TargetNameElement, kTargetNameElementCount> kTargetNameElements;

// Sets every element to the empty text, so that an element a family does not
// fill stays empty.
void sub_resetfileelements(TargetNameElements& elements);

}  // namespace qm::services
