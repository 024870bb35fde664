// The functions of the Sorrel reader library that the Sorrel binding calls,
// as one table: bound lazily to the library in the program folder, or filled
// with fakes by tests.
#pragma once

#include <functional>
#include <memory>

#include "app/bindings/core/reader_library.h"
#include "readers/sorrel/include/DllSorrelFileAccess.h"

namespace qm::bindings {

inline constexpr char kSorrelLibraryName[] = "DllSorrelFileAccess";

using SorrelToDateTime = std::function<decltype(::DllSorreltoDateTime)>;

struct SorrelFunctions {
  std::function<decltype(::DllSorrelOpenReadFile)> DllSorrelOpenReadFile;
  std::function<decltype(::DllSorrelCloseFile)> DllSorrelCloseFile;
  std::function<decltype(::DllSorrelGetCnctInfo)> DllSorrelGetCnctInfo;
  std::function<decltype(::DllSorrelGetCommonInfo)> DllSorrelGetCommonInfo;
  std::function<decltype(::DllSorrelGetSampleDataInfo)> DllSorrelGetSampleDataInfo;
  std::function<decltype(::DllSorrelGetBatchInfo)> DllSorrelGetBatchInfo;
  std::function<decltype(::DllSorrelGetBatchNames)> DllSorrelGetBatchNames;
  std::function<decltype(::DllSorrelGetBatchDescription)> DllSorrelGetBatchDescription;
  std::function<decltype(::DllSorrelGetBatchComment)> DllSorrelGetBatchComment;
  std::function<decltype(::DllSorrelGetMessageNum)> DllSorrelGetMessageNum;
  std::function<decltype(::DllSorrelGetMessage)> DllSorrelGetMessage;
  std::function<decltype(::DllSorrelGetGroupNumInfo)> DllSorrelGetGroupNumInfo;
  std::function<decltype(::DllSorrelGetGroupInfo)> DllSorrelGetGroupInfo;
  std::function<decltype(::DllSorrelGetChannelNumInfo)> DllSorrelGetChannelNumInfo;
  std::function<decltype(::DllSorrelGetChannelInfo)> DllSorrelGetChannelInfo;
  std::function<decltype(::DllSorrelGetAlarmData)> DllSorrelGetAlarmData;
  std::function<decltype(::DllSorrelGetAlarmEventData)> DllSorrelGetAlarmEventData;
  std::function<decltype(::DllSorrelGetShortData)> DllSorrelGetShortData;
  std::function<decltype(::DllSorrelGetLongData)> DllSorrelGetLongData;
  SorrelToDateTime DllSorreltoDateTime;
};

// Every entry bound by its export name to the library, at its first call.
SorrelFunctions sorrelLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library);

// The library's calendar split alone, for the time texts of other families.
SorrelToDateTime sorrelToDateTime(const std::shared_ptr<ReaderLibrary>& library);

}  // namespace qm::bindings
