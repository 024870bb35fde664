// The three header calls of the Teal library that several procedures of the
// Teal binding make, each with every output it writes: the basic
// information, the connection information and the batch head.
#pragma once

#include <cstdint>

#include "app/bindings/core/library_text.h"
#include "app/bindings/teal/teal_functions.h"

namespace qm::bindings {

struct TealBasicInfo {
  LibraryText serial{TEAL_SERIAL_SIZE}, headerText{TEAL_HEADER_TEXT_SIZE}, message{TEAL_FILE_MESSAGE_SIZE},
      model{TEAL_MODEL_SIZE};
  std::int32_t measured = 0, math = 0, records = 0, timeChange = 0, startReason = 0, stopReason = 0, tagsUsed = 0,
               intervalEighths = 0, samplesBefore = 0, triggerEighths = 0, alarmLevels = 0, alarms = 0,
               messages = 0, batchTexts = 0, batchExists = 0, events = 0, controlModes = 0, groups = 0,
               perGroup = 0, loops = 0, byte185 = 0, constant0 = 0, crc = 0, signedFlag = 0;
  std::uint32_t count60 = 0, count64 = 0, totalSamples = 0, word10 = 0, intervalSeconds = 0, triggerTime = 0,
                periodSeconds = 0, word88 = 0;
};

struct TealConnectInfo {
  LibraryText serial{TEAL_SERIAL_SIZE};
  std::uint32_t marker = 0, count64 = 0, firstTime = 0, lastTime = 0, infoWord16 = 0, infoWord28 = 0, word192 = 0;
  std::int32_t firstEighths = 0, lastEighths = 0, blockMask = 0, timeChange = 0, startCondition = 0,
               stopCondition = 0, headerWord10 = 0, saveType = 0;
};

struct TealBatchHead {
  LibraryText startUser{TEAL_BATCH_USER_SIZE}, stopUser{TEAL_BATCH_USER_SIZE}, text1{TEAL_BATCH_TEXT_SIZE},
      text2{TEAL_BATCH_TEXT_SIZE}, text3{TEAL_BATCH_TEXT_SIZE}, name{TEAL_BATCH_NAME_SIZE};
  std::int32_t startKind = 0, stopKind = 0, present = 0, number = 0, comments = 0;
};

// Each call with blanked buffers; the library's status.
std::int32_t readBasicInfo(const TealFunctions& functions, std::uint32_t handle, TealBasicInfo& out);
std::int32_t readConnectInfo(const TealFunctions& functions, std::uint32_t handle, TealConnectInfo& out);
std::int32_t readBatchHead(const TealFunctions& functions, std::uint32_t handle, TealBatchHead& out);

}  // namespace qm::bindings
