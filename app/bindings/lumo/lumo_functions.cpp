/*
 * Fills the table of Lumo reader calls by binding each entry, by its export name, to the given
 * shared library. Each entry is typed by the signature its reader header declares. The binding
 * calls these callables and not the library directly, so the table can also be filled by other
 * means.
 */
#include "app/bindings/lumo/lumo_functions.h"

namespace qm::bindings {

LumoFunctions lumoLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library) {
  LumoFunctions f;
  // The name string and the decltype must name the same function; a wrong pairing would bind an
  // export under another entry's signature.
  f.DllLumoopenReadFile = ReaderLibrary::bind<decltype(::DllLumoopenReadFile)>(library, "DllLumoopenReadFile");
  f.DllLumocloseReadFile = ReaderLibrary::bind<decltype(::DllLumocloseReadFile)>(library, "DllLumocloseReadFile");
  f.DllLumogetCnctInfo = ReaderLibrary::bind<decltype(::DllLumogetCnctInfo)>(library, "DllLumogetCnctInfo");
  f.DllLumogetBasicInfo = ReaderLibrary::bind<decltype(::DllLumogetBasicInfo)>(library, "DllLumogetBasicInfo");
  f.DllLumogetChDataInfo = ReaderLibrary::bind<decltype(::DllLumogetChDataInfo)>(library, "DllLumogetChDataInfo");
  f.DllLumogetChDataInfo2 = ReaderLibrary::bind<decltype(::DllLumogetChDataInfo2)>(library, "DllLumogetChDataInfo2");
  f.DllLumogetBatchInfo = ReaderLibrary::bind<decltype(::DllLumogetBatchInfo)>(library, "DllLumogetBatchInfo");
  f.DllLumogetBatchComment = ReaderLibrary::bind<decltype(::DllLumogetBatchComment)>(library, "DllLumogetBatchComment");
  f.DllLumogetChAlarmInfo = ReaderLibrary::bind<decltype(::DllLumogetChAlarmInfo)>(library, "DllLumogetChAlarmInfo");
  f.DllLumogetMessageInfo = ReaderLibrary::bind<decltype(::DllLumogetMessageInfo)>(library, "DllLumogetMessageInfo");
  f.DllLumogetGroupInfo = ReaderLibrary::bind<decltype(::DllLumogetGroupInfo)>(library, "DllLumogetGroupInfo");
  f.DllLumogetGroupChInfo = ReaderLibrary::bind<decltype(::DllLumogetGroupChInfo)>(library, "DllLumogetGroupChInfo");
  f.DllLumogetAlarmInfo = ReaderLibrary::bind<decltype(::DllLumogetAlarmInfo)>(library, "DllLumogetAlarmInfo");
  f.DllLumogetMeasData = ReaderLibrary::bind<decltype(::DllLumogetMeasData)>(library, "DllLumogetMeasData");
  f.DllLumogetMathData = ReaderLibrary::bind<decltype(::DllLumogetMathData)>(library, "DllLumogetMathData");
  f.DllLumogetAlarm = ReaderLibrary::bind<decltype(::DllLumogetAlarm)>(library, "DllLumogetAlarm");
  f.DllLumogetTimes = ReaderLibrary::bind<decltype(::DllLumogetTimes)>(library, "DllLumogetTimes");
  f.DllLumogetTPVEventInfo = ReaderLibrary::bind<decltype(::DllLumogetTPVEventInfo)>(library, "DllLumogetTPVEventInfo");
  f.DllLumogetCtrlModeInfo = ReaderLibrary::bind<decltype(::DllLumogetCtrlModeInfo)>(library, "DllLumogetCtrlModeInfo");
  f.DllLumogetLoopInfo = ReaderLibrary::bind<decltype(::DllLumogetLoopInfo)>(library, "DllLumogetLoopInfo");
  f.DllLumotoDateTime = ReaderLibrary::bind<decltype(::DllLumotoDateTime)>(library, "DllLumotoDateTime");
  // Every one of the table's 21 entries is assigned above before the table is returned.
  return f;
}

}  // namespace qm::bindings
