/*
 * Fills the SorrelFunctions table by binding each member to the library export of the same name
 * through ReaderLibrary::bind. The date-time conversion also has its own function, so callers that
 * need only it can bind it alone.
 */
#include "app/bindings/sorrel/sorrel_functions.h"

namespace qm::bindings {

// Stringizing the name keeps the looked-up export, the member and its signature the same; a name
// missing from the header fails to compile through decltype.
#define QM_BIND_SORREL(name) f.name = ReaderLibrary::bind<decltype(::name)>(library, #name)

SorrelFunctions sorrelLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library) {
  SorrelFunctions f;
  QM_BIND_SORREL(DllSorrelOpenReadFile);
  QM_BIND_SORREL(DllSorrelCloseFile);
  QM_BIND_SORREL(DllSorrelGetCnctInfo);
  QM_BIND_SORREL(DllSorrelGetCommonInfo);
  QM_BIND_SORREL(DllSorrelGetSampleDataInfo);
  QM_BIND_SORREL(DllSorrelGetBatchInfo);
  QM_BIND_SORREL(DllSorrelGetBatchNames);
  QM_BIND_SORREL(DllSorrelGetBatchDescription);
  QM_BIND_SORREL(DllSorrelGetBatchComment);
  QM_BIND_SORREL(DllSorrelGetMessageNum);
  QM_BIND_SORREL(DllSorrelGetMessage);
  QM_BIND_SORREL(DllSorrelGetGroupNumInfo);
  QM_BIND_SORREL(DllSorrelGetGroupInfo);
  QM_BIND_SORREL(DllSorrelGetChannelNumInfo);
  QM_BIND_SORREL(DllSorrelGetChannelInfo);
  QM_BIND_SORREL(DllSorrelGetAlarmData);
  QM_BIND_SORREL(DllSorrelGetAlarmEventData);
  QM_BIND_SORREL(DllSorrelGetShortData);
  QM_BIND_SORREL(DllSorrelGetLongData);
  // Bound through sorrelToDateTime, so the table and standalone callers look up this export the
  // same way.
  f.DllSorreltoDateTime = sorrelToDateTime(library);
  return f;
}

#undef QM_BIND_SORREL

SorrelToDateTime sorrelToDateTime(const std::shared_ptr<ReaderLibrary>& library) {
  return ReaderLibrary::bind<decltype(::DllSorreltoDateTime)>(library, "DllSorreltoDateTime");
}

}  // namespace qm::bindings
