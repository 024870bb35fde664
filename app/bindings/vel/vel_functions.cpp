/*
 * Fills the Vel function table by binding each of its sixteen entries to the library export of the
 * same name, typed by the header's declaration of that export.
 */
#include "app/bindings/vel/vel_functions.h"

namespace qm::bindings {

// decltype of the header's declaration gives each std::function its exact signature, so a change
// to a declared signature carries into the table without edits here.
VelFunctions velLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library) {
  VelFunctions f;
  // The string is the export name looked up in the library, and it repeats the declared
  // identifier.
  f.DllVelopenReadFile = ReaderLibrary::bind<decltype(::DllVelopenReadFile)>(library, "DllVelopenReadFile");
  f.DllVelcloseReadFile = ReaderLibrary::bind<decltype(::DllVelcloseReadFile)>(library, "DllVelcloseReadFile");
  f.DllVelgetTypeFile = ReaderLibrary::bind<decltype(::DllVelgetTypeFile)>(library, "DllVelgetTypeFile");
  f.DllVelgetFileCnctInfoHandle = ReaderLibrary::bind<decltype(::DllVelgetFileCnctInfoHandle)>(library, "DllVelgetFileCnctInfoHandle");
  f.DllVelgetInfoFile = ReaderLibrary::bind<decltype(::DllVelgetInfoFile)>(library, "DllVelgetInfoFile");
  f.DllVelgetInfo2File = ReaderLibrary::bind<decltype(::DllVelgetInfo2File)>(library, "DllVelgetInfo2File");
  f.DllVelgetGroupNumFile = ReaderLibrary::bind<decltype(::DllVelgetGroupNumFile)>(library, "DllVelgetGroupNumFile");
  f.DllVelgetGroupInfoFile = ReaderLibrary::bind<decltype(::DllVelgetGroupInfoFile)>(library, "DllVelgetGroupInfoFile");
  f.DllVelgetChDataInfoFile = ReaderLibrary::bind<decltype(::DllVelgetChDataInfoFile)>(library, "DllVelgetChDataInfoFile");
  f.DllVelgetChDataInfo2File = ReaderLibrary::bind<decltype(::DllVelgetChDataInfo2File)>(library, "DllVelgetChDataInfo2File");
  f.DllVelgetMeasDataFile = ReaderLibrary::bind<decltype(::DllVelgetMeasDataFile)>(library, "DllVelgetMeasDataFile");
  f.DllVelgetMathDataFile = ReaderLibrary::bind<decltype(::DllVelgetMathDataFile)>(library, "DllVelgetMathDataFile");
  f.DllVelgetTimesFile = ReaderLibrary::bind<decltype(::DllVelgetTimesFile)>(library, "DllVelgetTimesFile");
  f.DllVelgetEventInfoFile = ReaderLibrary::bind<decltype(::DllVelgetEventInfoFile)>(library, "DllVelgetEventInfoFile");
  f.DllVelgetAlarmInfoFile = ReaderLibrary::bind<decltype(::DllVelgetAlarmInfoFile)>(library, "DllVelgetAlarmInfoFile");
  // The date conversion is bound like the readers; the binding passes it to the calendar and
  // time-text helpers.
  f.DllVeltoDateTime = ReaderLibrary::bind<decltype(::DllVeltoDateTime)>(library, "DllVeltoDateTime");
  return f;
}

}  // namespace qm::bindings
