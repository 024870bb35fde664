// The functions of the Vel front library that the Vel binding calls, as one
// table: bound lazily to the library in the program folder, or filled with
// fakes by tests.
#pragma once

#include <functional>
#include <memory>

#include "app/bindings/core/reader_library.h"
#include "readers/vel/front/include/DllVelFileAccess32.h"

namespace qm::bindings {

inline constexpr char kVelLibraryName[] = "DllVelFileAccess32";

struct VelFunctions {
  std::function<decltype(::DllVelopenReadFile)> DllVelopenReadFile;
  std::function<decltype(::DllVelcloseReadFile)> DllVelcloseReadFile;
  std::function<decltype(::DllVelgetTypeFile)> DllVelgetTypeFile;
  std::function<decltype(::DllVelgetFileCnctInfoHandle)> DllVelgetFileCnctInfoHandle;
  std::function<decltype(::DllVelgetInfoFile)> DllVelgetInfoFile;
  std::function<decltype(::DllVelgetInfo2File)> DllVelgetInfo2File;
  std::function<decltype(::DllVelgetGroupNumFile)> DllVelgetGroupNumFile;
  std::function<decltype(::DllVelgetGroupInfoFile)> DllVelgetGroupInfoFile;
  std::function<decltype(::DllVelgetChDataInfoFile)> DllVelgetChDataInfoFile;
  std::function<decltype(::DllVelgetChDataInfo2File)> DllVelgetChDataInfo2File;
  std::function<decltype(::DllVelgetMeasDataFile)> DllVelgetMeasDataFile;
  std::function<decltype(::DllVelgetMathDataFile)> DllVelgetMathDataFile;
  std::function<decltype(::DllVelgetTimesFile)> DllVelgetTimesFile;
  std::function<decltype(::DllVelgetEventInfoFile)> DllVelgetEventInfoFile;
  std::function<decltype(::DllVelgetAlarmInfoFile)> DllVelgetAlarmInfoFile;
  std::function<decltype(::DllVeltoDateTime)> DllVeltoDateTime;
};

// Every entry bound by its export name to the library, at its first call.
VelFunctions velLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library);

}  // namespace qm::bindings
