// The functions of the Teal reader library that the Teal binding declares, as
// one table: bound lazily to the library in the program folder, or filled
// with fakes by tests.
#pragma once

#include <functional>
#include <memory>

#include "app/bindings/core/reader_library.h"
#include "readers/teal/include/DllTealFileAccess.h"

namespace qm::bindings {

inline constexpr char kTealLibraryName[] = "DllTealFileAccess";

struct TealFunctions {
  std::function<decltype(::DllTealopenReadFile)> DllTealopenReadFile;
  std::function<decltype(::DllTealcloseReadFile)> DllTealcloseReadFile;
  std::function<decltype(::DllTealgetCrcStatus)> DllTealgetCrcStatus;
  std::function<decltype(::DllTealgetCnctInfo)> DllTealgetCnctInfo;
  std::function<decltype(::DllTealgetBasicInfo)> DllTealgetBasicInfo;
  std::function<decltype(::DllTealgetChDataInfo)> DllTealgetChDataInfo;
  std::function<decltype(::DllTealgetChDataInfo2)> DllTealgetChDataInfo2;
  std::function<decltype(::DllTealgetBatchInfo)> DllTealgetBatchInfo;
  std::function<decltype(::DllTealgetBatchComment)> DllTealgetBatchComment;
  std::function<decltype(::DllTealgetChAlarmInfo)> DllTealgetChAlarmInfo;
  std::function<decltype(::DllTealgetMessageInfo)> DllTealgetMessageInfo;
  std::function<decltype(::DllTealgetGroupInfo)> DllTealgetGroupInfo;
  std::function<decltype(::DllTealgetGroupChInfo)> DllTealgetGroupChInfo;
  std::function<decltype(::DllTealgetAlarmInfo)> DllTealgetAlarmInfo;
  std::function<decltype(::DllTealgetMeasData)> DllTealgetMeasData;
  std::function<decltype(::DllTealgetMathData)> DllTealgetMathData;
  std::function<decltype(::DllTealgetAlarm)> DllTealgetAlarm;
  std::function<decltype(::DllTealgetTimes)> DllTealgetTimes;
  std::function<decltype(::DllTealtoDateTime)> DllTealtoDateTime;
  std::function<decltype(::DllTealgetSigninInf)> DllTealgetSigninInf;
  std::function<decltype(::DllTealgetEachSigninInf)> DllTealgetEachSigninInf;
  std::function<decltype(::DllTealgetSigninSts)> DllTealgetSigninSts;
  std::function<decltype(::DllTealgetEachSigninSts)> DllTealgetEachSigninSts;
  std::function<decltype(::DllTealgetOpeLogInf)> DllTealgetOpeLogInf;
  std::function<decltype(::DllTealgetEachOpeLoginf)> DllTealgetEachOpeLoginf;
};

// Every entry bound by its export name to the library, at its first call.
TealFunctions tealLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library);

}  // namespace qm::bindings
