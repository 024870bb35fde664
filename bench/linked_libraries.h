// The reader libraries linked into a benchmark program, as function tables
// in place of the ones the bindings bind at run time. Each benchmark links
// only the libraries whose tables it uses.
#pragma once

#include "app/bindings/lumo/lumo_functions.h"
#include "app/bindings/qn/qn_functions.h"
#include "app/bindings/sorrel/sorrel_functions.h"
#include "app/bindings/teal/teal_functions.h"
#include "app/bindings/vel/vel_functions.h"
#include "readers/lumo/include/DllLumoFileAccess.h"
#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/vel/front/include/DllVelFileAccess32.h"

namespace qm::bench {

// Fills the QN table by assigning each of its fields from the linked export of the same name. It
// returns a new table by value on every call. The QN convert and customer export benchmarks pass
// it as the second argument of EngineContext, so the converter reaches the linked library through
// these pointers and no library is loaded at run time. A field that is not assigned here keeps
// whatever the QNFunctions type gives it by default.
inline qm::bindings::QNFunctions linkedQnFunctions() {
  qm::bindings::QNFunctions f;
  f.DllQNOpenReadFile = ::DllQNOpenReadFile;
  f.DllQNCloseReadFile = ::DllQNCloseReadFile;
  f.DllQNGetFileHeader = ::DllQNGetFileHeader;
  f.DllQNGetFileComment = ::DllQNGetFileComment;
  f.DllQNGetFileGroupName = ::DllQNGetFileGroupName;
  f.DllQNGetFileMarkData = ::DllQNGetFileMarkData;
  f.DllQNGetFileChannelInfo = ::DllQNGetFileChannelInfo;
  f.DllQNGetFileAlarmInfo = ::DllQNGetFileAlarmInfo;
  f.DllQNGetFileUnitHeader = ::DllQNGetFileUnitHeader;
  f.DllQNSerialToString = ::DllQNSerialToString;
  f.DllQNGetFileFifoHeader = ::DllQNGetFileFifoHeader;
  f.DllQNGetFileFifoShortData = ::DllQNGetFileFifoShortData;
  f.DllQNGetFileFifoLongData = ::DllQNGetFileFifoLongData;
  f.DllQNGetFileFifoFloatData = ::DllQNGetFileFifoFloatData;
  f.DllQNtoDateTime = ::DllQNtoDateTime;
  return f;
}

// Fills the Vel table field by field from the linked Vel front-end exports, one assignment per
// export. It covers the file, group, channel, measurement, math, time, event and alarm calls and
// the date conversion.
inline qm::bindings::VelFunctions linkedVelFunctions() {
  qm::bindings::VelFunctions f;
  f.DllVelopenReadFile = ::DllVelopenReadFile;
  f.DllVelcloseReadFile = ::DllVelcloseReadFile;
  f.DllVelgetTypeFile = ::DllVelgetTypeFile;
  f.DllVelgetFileCnctInfoHandle = ::DllVelgetFileCnctInfoHandle;
  f.DllVelgetInfoFile = ::DllVelgetInfoFile;
  f.DllVelgetInfo2File = ::DllVelgetInfo2File;
  f.DllVelgetGroupNumFile = ::DllVelgetGroupNumFile;
  f.DllVelgetGroupInfoFile = ::DllVelgetGroupInfoFile;
  f.DllVelgetChDataInfoFile = ::DllVelgetChDataInfoFile;
  f.DllVelgetChDataInfo2File = ::DllVelgetChDataInfo2File;
  f.DllVelgetMeasDataFile = ::DllVelgetMeasDataFile;
  f.DllVelgetMathDataFile = ::DllVelgetMathDataFile;
  f.DllVelgetTimesFile = ::DllVelgetTimesFile;
  f.DllVelgetEventInfoFile = ::DllVelgetEventInfoFile;
  f.DllVelgetAlarmInfoFile = ::DllVelgetAlarmInfoFile;
  f.DllVeltoDateTime = ::DllVeltoDateTime;
  return f;
}

// Fills the Sorrel table field by field from the linked exports. Sorrel names its close call
// DllSorrelCloseFile, not CloseReadFile, so that field name differs from the pattern of the other
// tables.
inline qm::bindings::SorrelFunctions linkedSorrelFunctions() {
  qm::bindings::SorrelFunctions f;
  f.DllSorrelOpenReadFile = ::DllSorrelOpenReadFile;
  f.DllSorrelCloseFile = ::DllSorrelCloseFile;
  f.DllSorrelGetCnctInfo = ::DllSorrelGetCnctInfo;
  f.DllSorrelGetCommonInfo = ::DllSorrelGetCommonInfo;
  f.DllSorrelGetSampleDataInfo = ::DllSorrelGetSampleDataInfo;
  f.DllSorrelGetBatchInfo = ::DllSorrelGetBatchInfo;
  f.DllSorrelGetBatchNames = ::DllSorrelGetBatchNames;
  f.DllSorrelGetBatchDescription = ::DllSorrelGetBatchDescription;
  f.DllSorrelGetBatchComment = ::DllSorrelGetBatchComment;
  f.DllSorrelGetMessageNum = ::DllSorrelGetMessageNum;
  f.DllSorrelGetMessage = ::DllSorrelGetMessage;
  f.DllSorrelGetGroupNumInfo = ::DllSorrelGetGroupNumInfo;
  f.DllSorrelGetGroupInfo = ::DllSorrelGetGroupInfo;
  f.DllSorrelGetChannelNumInfo = ::DllSorrelGetChannelNumInfo;
  f.DllSorrelGetChannelInfo = ::DllSorrelGetChannelInfo;
  f.DllSorrelGetAlarmData = ::DllSorrelGetAlarmData;
  f.DllSorrelGetAlarmEventData = ::DllSorrelGetAlarmEventData;
  f.DllSorrelGetShortData = ::DllSorrelGetShortData;
  f.DllSorrelGetLongData = ::DllSorrelGetLongData;
  f.DllSorreltoDateTime = ::DllSorreltoDateTime;
  return f;
}

// Fills the Lumo table field by field from the linked exports. The Lumo convert benchmark passes
// this table as the sixth argument of EngineContext, after three empty tables, so the table only
// reaches the Lumo converter when that argument order is kept. The same exports (getTimes,
// getMeasData, getAlarm) are the ones the read benchmarks call directly.
inline qm::bindings::LumoFunctions linkedLumoFunctions() {
  qm::bindings::LumoFunctions f;
  f.DllLumoopenReadFile = ::DllLumoopenReadFile;
  f.DllLumocloseReadFile = ::DllLumocloseReadFile;
  f.DllLumogetCnctInfo = ::DllLumogetCnctInfo;
  f.DllLumogetBasicInfo = ::DllLumogetBasicInfo;
  f.DllLumogetChDataInfo = ::DllLumogetChDataInfo;
  f.DllLumogetChDataInfo2 = ::DllLumogetChDataInfo2;
  f.DllLumogetBatchInfo = ::DllLumogetBatchInfo;
  f.DllLumogetBatchComment = ::DllLumogetBatchComment;
  f.DllLumogetChAlarmInfo = ::DllLumogetChAlarmInfo;
  f.DllLumogetMessageInfo = ::DllLumogetMessageInfo;
  f.DllLumogetGroupInfo = ::DllLumogetGroupInfo;
  f.DllLumogetGroupChInfo = ::DllLumogetGroupChInfo;
  f.DllLumogetAlarmInfo = ::DllLumogetAlarmInfo;
  f.DllLumogetMeasData = ::DllLumogetMeasData;
  f.DllLumogetMathData = ::DllLumogetMathData;
  f.DllLumogetAlarm = ::DllLumogetAlarm;
  f.DllLumogetTimes = ::DllLumogetTimes;
  f.DllLumogetTPVEventInfo = ::DllLumogetTPVEventInfo;
  f.DllLumogetCtrlModeInfo = ::DllLumogetCtrlModeInfo;
  f.DllLumogetLoopInfo = ::DllLumogetLoopInfo;
  f.DllLumotoDateTime = ::DllLumotoDateTime;
  return f;
}

// Fills the Teal table field by field from the linked exports. Besides the file, channel and data
// calls that the Lumo table also has, it carries the CRC status, sign-in and operation log calls,
// and each of these is assigned as well.
inline qm::bindings::TealFunctions linkedTealFunctions() {
  qm::bindings::TealFunctions f;
  f.DllTealopenReadFile = ::DllTealopenReadFile;
  f.DllTealcloseReadFile = ::DllTealcloseReadFile;
  f.DllTealgetCrcStatus = ::DllTealgetCrcStatus;
  f.DllTealgetCnctInfo = ::DllTealgetCnctInfo;
  f.DllTealgetBasicInfo = ::DllTealgetBasicInfo;
  f.DllTealgetChDataInfo = ::DllTealgetChDataInfo;
  f.DllTealgetChDataInfo2 = ::DllTealgetChDataInfo2;
  f.DllTealgetBatchInfo = ::DllTealgetBatchInfo;
  f.DllTealgetBatchComment = ::DllTealgetBatchComment;
  f.DllTealgetChAlarmInfo = ::DllTealgetChAlarmInfo;
  f.DllTealgetMessageInfo = ::DllTealgetMessageInfo;
  f.DllTealgetGroupInfo = ::DllTealgetGroupInfo;
  f.DllTealgetGroupChInfo = ::DllTealgetGroupChInfo;
  f.DllTealgetAlarmInfo = ::DllTealgetAlarmInfo;
  f.DllTealgetMeasData = ::DllTealgetMeasData;
  f.DllTealgetMathData = ::DllTealgetMathData;
  f.DllTealgetAlarm = ::DllTealgetAlarm;
  f.DllTealgetTimes = ::DllTealgetTimes;
  f.DllTealtoDateTime = ::DllTealtoDateTime;
  f.DllTealgetSigninInf = ::DllTealgetSigninInf;
  f.DllTealgetEachSigninInf = ::DllTealgetEachSigninInf;
  f.DllTealgetSigninSts = ::DllTealgetSigninSts;
  f.DllTealgetEachSigninSts = ::DllTealgetEachSigninSts;
  f.DllTealgetOpeLogInf = ::DllTealgetOpeLogInf;
  f.DllTealgetEachOpeLoginf = ::DllTealgetEachOpeLoginf;
  return f;
}

}  // namespace qm::bench
