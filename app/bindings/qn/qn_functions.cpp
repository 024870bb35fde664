/*
 * Fills a QNFunctions table from the shared reader library. Each entry is bound by
 * ReaderLibrary::bind to the export of the same name, with its function type taken by decltype
 * from the library header's declaration. Code such as readQNHeader calls the library only through
 * this table, so tests can hand in a table of fakes instead.
 */
#include "app/bindings/qn/qn_functions.h"

namespace qm::bindings {

QNFunctions qnLibraryFunctions(const std::shared_ptr<ReaderLibrary>& library) {
  QNFunctions f;
  // The type comes from the declaration and the export from the string, so both must name the same
  // function. A string that differs from the declared name binds an entry whose type does not
  // match what it calls.
  f.DllQNOpenReadFile = ReaderLibrary::bind<decltype(::DllQNOpenReadFile)>(library, "DllQNOpenReadFile");
  f.DllQNCloseReadFile = ReaderLibrary::bind<decltype(::DllQNCloseReadFile)>(library, "DllQNCloseReadFile");
  f.DllQNGetFileHeader = ReaderLibrary::bind<decltype(::DllQNGetFileHeader)>(library, "DllQNGetFileHeader");
  f.DllQNGetFileComment = ReaderLibrary::bind<decltype(::DllQNGetFileComment)>(library, "DllQNGetFileComment");
  f.DllQNGetFileGroupName =
      ReaderLibrary::bind<decltype(::DllQNGetFileGroupName)>(library, "DllQNGetFileGroupName");
  f.DllQNGetFileMarkData = ReaderLibrary::bind<decltype(::DllQNGetFileMarkData)>(library, "DllQNGetFileMarkData");
  f.DllQNGetFileChannelInfo =
      ReaderLibrary::bind<decltype(::DllQNGetFileChannelInfo)>(library, "DllQNGetFileChannelInfo");
  f.DllQNGetFileAlarmInfo =
      ReaderLibrary::bind<decltype(::DllQNGetFileAlarmInfo)>(library, "DllQNGetFileAlarmInfo");
  f.DllQNGetFileUnitHeader =
      ReaderLibrary::bind<decltype(::DllQNGetFileUnitHeader)>(library, "DllQNGetFileUnitHeader");
  f.DllQNSerialToString = ReaderLibrary::bind<decltype(::DllQNSerialToString)>(library, "DllQNSerialToString");
  f.DllQNGetFileFifoHeader =
      ReaderLibrary::bind<decltype(::DllQNGetFileFifoHeader)>(library, "DllQNGetFileFifoHeader");
  f.DllQNGetFileFifoShortData =
      ReaderLibrary::bind<decltype(::DllQNGetFileFifoShortData)>(library, "DllQNGetFileFifoShortData");
  f.DllQNGetFileFifoLongData =
      ReaderLibrary::bind<decltype(::DllQNGetFileFifoLongData)>(library, "DllQNGetFileFifoLongData");
  f.DllQNGetFileFifoFloatData =
      ReaderLibrary::bind<decltype(::DllQNGetFileFifoFloatData)>(library, "DllQNGetFileFifoFloatData");
  // This entry splits stored seconds into calendar parts, for the name elements and the time texts
  // alike.
  f.DllQNtoDateTime = ReaderLibrary::bind<decltype(::DllQNtoDateTime)>(library, "DllQNtoDateTime");
  return f;
}

}  // namespace qm::bindings
