// The functions of the QN reader library that the QN binding calls, as one
// table: bound lazily to the library in the program folder, or filled with
// fakes by tests.
#pragma once

#include <functional>
#include <memory>

#include "app/bindings/core/reader_library.h"
#include "readers/qn/include/DllQNFileAccess.h"

namespace qm::bindings {

inline constexpr char kQNLibraryName[] = "DllQNFileAccess";

struct QNFunctions {
  std::function<decltype(::DllQNOpenReadFile)> DllQNOpenReadFile;
  std::function<decltype(::DllQNCloseReadFile)> DllQNCloseReadFile;
  std::function<decltype(::DllQNGetFileHeader)> DllQNGetFileHeader;
  std::function<decltype(::DllQNGetFileComment)> DllQNGetFileComment;
  std::function<decltype(::DllQNGetFileGroupName)> DllQNGetFileGroupName;
  std::function<decltype(::DllQNGetFileMarkData)> DllQNGetFileMarkData;
  std::function<decltype(::DllQNGetFileChannelInfo)> DllQNGetFileChannelInfo;
  std::function<decltype(::DllQNGetFileAlarmInfo)> DllQNGetFileAlarmInfo;
  std::function<decltype(::DllQNGetFileUnitHeader)> DllQNGetFileUnitHeader;
  std::function<decltype(::DllQNSerialToString)> DllQNSerialToString;
  std::function<decltype(::DllQNGetFileFifoHeader)> DllQNGetFileFifoHeader;
  std::function<decltype(::DllQNGetFileFifoShortData)> DllQNGetFileFifoShortData;
  std::function<decltype(::DllQNGetFileFifoLongData)> DllQNGetFileFifoLongData;
  std::function<decltype(::DllQNGetFileFifoFloatData)> DllQNGetFileFifoFloatData;
  std::function<decltype(::DllQNtoDateTime)> DllQNtoDateTime;
};

// Every entry bound by its export name to the library, at its first call.
QNFunctions qnLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library);

}  // namespace qm::bindings
