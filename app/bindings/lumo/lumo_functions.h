// The functions of the Lumo reader library that the Lumo binding calls, as
// one table: bound lazily to the library in the program folder, or filled
// with fakes by tests.
#pragma once

#include <functional>
#include <memory>

#include "app/bindings/core/reader_library.h"
#include "readers/lumo/include/DllLumoFileAccess.h"

namespace qm::bindings {

inline constexpr char kLumoLibraryName[] = "DllLumoFileAccess";

struct LumoFunctions {
  std::function<decltype(::DllLumoopenReadFile)> DllLumoopenReadFile;
  std::function<decltype(::DllLumocloseReadFile)> DllLumocloseReadFile;
  std::function<decltype(::DllLumogetCnctInfo)> DllLumogetCnctInfo;
  std::function<decltype(::DllLumogetBasicInfo)> DllLumogetBasicInfo;
  std::function<decltype(::DllLumogetChDataInfo)> DllLumogetChDataInfo;
  std::function<decltype(::DllLumogetChDataInfo2)> DllLumogetChDataInfo2;
  std::function<decltype(::DllLumogetBatchInfo)> DllLumogetBatchInfo;
  std::function<decltype(::DllLumogetBatchComment)> DllLumogetBatchComment;
  std::function<decltype(::DllLumogetChAlarmInfo)> DllLumogetChAlarmInfo;
  std::function<decltype(::DllLumogetMessageInfo)> DllLumogetMessageInfo;
  std::function<decltype(::DllLumogetGroupInfo)> DllLumogetGroupInfo;
  std::function<decltype(::DllLumogetGroupChInfo)> DllLumogetGroupChInfo;
  std::function<decltype(::DllLumogetAlarmInfo)> DllLumogetAlarmInfo;
  std::function<decltype(::DllLumogetMeasData)> DllLumogetMeasData;
  std::function<decltype(::DllLumogetMathData)> DllLumogetMathData;
  std::function<decltype(::DllLumogetAlarm)> DllLumogetAlarm;
  std::function<decltype(::DllLumogetTimes)> DllLumogetTimes;
  std::function<decltype(::DllLumogetTPVEventInfo)> DllLumogetTPVEventInfo;
  std::function<decltype(::DllLumogetCtrlModeInfo)> DllLumogetCtrlModeInfo;
  std::function<decltype(::DllLumogetLoopInfo)> DllLumogetLoopInfo;
  std::function<decltype(::DllLumotoDateTime)> DllLumotoDateTime;
};

// Every entry bound by its export name to the library, at its first call.
LumoFunctions lumoLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library);

}  // namespace qm::bindings
