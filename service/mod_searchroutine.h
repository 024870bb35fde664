// The service's scheduler and scan: the first scan at start, the scheduler
// timer's ticks on the shared schedule, the scan of the source folder on the
// shared search, and the per-file run of the main program.
#pragma once

#include <cstdint>
#include <string>

#include "service/service_record.h"

namespace qm::service {

// The first scan at start, then the start of the scheduler.
void sub_formLoad(ServiceRecord& record);
// The schedule of the options loaded last; the scheduler timer started with
// its period when not running (a running one keeps its period).
void sub_InitLoad(ServiceRecord& record);
// One scheduler tick: a reload when asked for, then a scan when due.
void sub_timeraction(ServiceRecord& record);
// One scan; false when the source folder is missing (an empty or blank
// sourcepath is missing too). The scheduler is stopped during the scan and
// restarted after it, failed or not. A stop request ends it between files.
bool fkt_ScanForFile(ServiceRecord& record);
// The run of the main program for one file found; always 0. A file gone
// since the scan, or listed meanwhile while sources are kept and listed
// (another scanner on the folder handled it), is passed over silently.
std::int16_t fkt_convertmain(ServiceRecord& record, const std::string& path, const std::string& subfolder);

// The scheduler timer and its tick.
void APITimer1Init(ServiceRecord& record, std::chrono::milliseconds period);
void APITimer1Kill(ServiceRecord& record);
void APITimer1Proc(ServiceRecord& record);

// The kill period of a time-out in seconds: 64-bit arithmetic, at most
// 2^31 - 1 ms.
std::chrono::milliseconds killPeriod(std::int32_t timeOutCountSec);

}  // namespace qm::service
