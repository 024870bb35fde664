/*
 * Builds the table of Teal reader entry points from a loaded library, binding each of the 25
 * members to the export of the same name. Each binding takes its call signature from the
 * declaration in the reader's header through decltype, so a member and the header's function must
 * have the same type for the file to compile. The returned table is copied into DllTealFileAccess
 * as functions_, and every Teal procedure calls the library only through it, which lets tests pass
 * fakes instead.
 */
#include "app/bindings/teal/teal_functions.h"

namespace qm::bindings {

TealFunctions tealLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library) {
  TealFunctions f;
  // The export-name string must be spelled exactly as the library exports it; the member name
  // alone does not bind anything.
  f.DllTealopenReadFile = ReaderLibrary::bind<decltype(::DllTealopenReadFile)>(library, "DllTealopenReadFile");
  f.DllTealcloseReadFile = ReaderLibrary::bind<decltype(::DllTealcloseReadFile)>(library, "DllTealcloseReadFile");
  f.DllTealgetCrcStatus = ReaderLibrary::bind<decltype(::DllTealgetCrcStatus)>(library, "DllTealgetCrcStatus");
  f.DllTealgetCnctInfo = ReaderLibrary::bind<decltype(::DllTealgetCnctInfo)>(library, "DllTealgetCnctInfo");
  f.DllTealgetBasicInfo = ReaderLibrary::bind<decltype(::DllTealgetBasicInfo)>(library, "DllTealgetBasicInfo");
  f.DllTealgetChDataInfo = ReaderLibrary::bind<decltype(::DllTealgetChDataInfo)>(library, "DllTealgetChDataInfo");
  f.DllTealgetChDataInfo2 = ReaderLibrary::bind<decltype(::DllTealgetChDataInfo2)>(library, "DllTealgetChDataInfo2");
  f.DllTealgetBatchInfo = ReaderLibrary::bind<decltype(::DllTealgetBatchInfo)>(library, "DllTealgetBatchInfo");
  f.DllTealgetBatchComment = ReaderLibrary::bind<decltype(::DllTealgetBatchComment)>(library, "DllTealgetBatchComment");
  f.DllTealgetChAlarmInfo = ReaderLibrary::bind<decltype(::DllTealgetChAlarmInfo)>(library, "DllTealgetChAlarmInfo");
  f.DllTealgetMessageInfo = ReaderLibrary::bind<decltype(::DllTealgetMessageInfo)>(library, "DllTealgetMessageInfo");
  f.DllTealgetGroupInfo = ReaderLibrary::bind<decltype(::DllTealgetGroupInfo)>(library, "DllTealgetGroupInfo");
  f.DllTealgetGroupChInfo = ReaderLibrary::bind<decltype(::DllTealgetGroupChInfo)>(library, "DllTealgetGroupChInfo");
  f.DllTealgetAlarmInfo = ReaderLibrary::bind<decltype(::DllTealgetAlarmInfo)>(library, "DllTealgetAlarmInfo");
  f.DllTealgetMeasData = ReaderLibrary::bind<decltype(::DllTealgetMeasData)>(library, "DllTealgetMeasData");
  f.DllTealgetMathData = ReaderLibrary::bind<decltype(::DllTealgetMathData)>(library, "DllTealgetMathData");
  f.DllTealgetAlarm = ReaderLibrary::bind<decltype(::DllTealgetAlarm)>(library, "DllTealgetAlarm");
  f.DllTealgetTimes = ReaderLibrary::bind<decltype(::DllTealgetTimes)>(library, "DllTealgetTimes");
  // Bound like the readers, though readElements passes this entry to splitCalendar instead of
  // calling it directly.
  f.DllTealtoDateTime = ReaderLibrary::bind<decltype(::DllTealtoDateTime)>(library, "DllTealtoDateTime");
  f.DllTealgetSigninInf = ReaderLibrary::bind<decltype(::DllTealgetSigninInf)>(library, "DllTealgetSigninInf");
  f.DllTealgetEachSigninInf = ReaderLibrary::bind<decltype(::DllTealgetEachSigninInf)>(library, "DllTealgetEachSigninInf");
  f.DllTealgetSigninSts = ReaderLibrary::bind<decltype(::DllTealgetSigninSts)>(library, "DllTealgetSigninSts");
  f.DllTealgetEachSigninSts = ReaderLibrary::bind<decltype(::DllTealgetEachSigninSts)>(library, "DllTealgetEachSigninSts");
  f.DllTealgetOpeLogInf = ReaderLibrary::bind<decltype(::DllTealgetOpeLogInf)>(library, "DllTealgetOpeLogInf");
  // The lowercase "inf" in this export name differs from DllTealgetOpeLogInf above, and the string
  // must keep that spelling.
  f.DllTealgetEachOpeLoginf = ReaderLibrary::bind<decltype(::DllTealgetEachOpeLoginf)>(library, "DllTealgetEachOpeLoginf");
  return f;
}

}  // namespace qm::bindings
