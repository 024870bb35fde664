// The export layer of DllSorrelFileAccess: one handle table for the readers
// of both layouts, the choice of reader by extension, and the unpacking of
// the records some exports hand out field by field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "readers/common/handle_table.h"
#include "readers/sorrel/sorrel_file_access.h"

namespace qm::readers::sorrel {

HandleTable<CDllSorrelFileAccess>& readers();

// The reader for a path's extension (any case), or nullptr for another one.
std::unique_ptr<CDllSorrelFileAccess> readerForPath(const std::string& path);

// Opens into *handle (0 on failure); with a null handle pointer the file is
// checked and the reader destroyed.
std::int32_t openReader(const char* path, std::uint32_t* handle);
void closeReader(std::uint32_t* handle);

struct AlarmEventOutputs {
  std::int32_t *channel, *position, *seconds, *ms, *levelBit, *alarmType, *alarmStatus;
};
struct LoginUserOutputs {
  std::int32_t *word0, *word4;
  char *text1, *text2, *text3;
  std::int32_t *word72, *enabled, *word80;
};
struct SignatureOutputs {
  std::int32_t* state;
  char *text1, *text2;
  std::int32_t *seconds, *ms;
};
struct LogOutputs {
  std::int32_t *word8, *seconds, *ms, *word28, *code;
  char* text;
  std::int32_t *value1, *value2;  // optional
  char* valueText;                // optional
  std::int32_t* subCount;
};

// Each fills a zeroed record through the reader and, on status 0 only,
// writes its outputs; it returns the reader's status.
std::int32_t unpackAlarmEvent(CDllSorrelFileAccess& reader, std::int32_t index, const AlarmEventOutputs& out);
std::int32_t unpackLoginUser(CDllSorrelFileAccess& reader, std::int32_t index, const LoginUserOutputs& out);
std::int32_t unpackSignature(CDllSorrelFileAccess& reader, std::int32_t index, const SignatureOutputs& out);
std::int32_t unpackLog(CDllSorrelFileAccess& reader, std::int32_t index, const LogOutputs& out);
std::int32_t unpackSubLog(CDllSorrelFileAccess& reader, std::int32_t logIndex, std::int32_t subIndex,
                          std::int32_t* value, char* data);

}  // namespace qm::readers::sorrel
