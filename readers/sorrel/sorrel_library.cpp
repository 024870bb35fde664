/*
 * Serves the export layer. readerForPath picks a fixed-layout or block-layout reader from the
 * lowercased extension, openReader opens it and registers it in one process-wide handle table, and
 * closeReader removes it. Each unpack function has a reader fill a zeroed record buffer and, only
 * when the status is OK, copies fields at fixed offsets through the caller's pointers, any of
 * which may be null. unpackLog also chooses, from the log code, how to read the value area that
 * starts at byte 60.
 */
#include "readers/sorrel/sorrel_library.h"

#include <algorithm>
#include <cctype>

#include "readers/common/byte_view.h"
#include "readers/sorrel/sorrel_block_file_access.h"
#include "readers/sorrel/sorrel_fixed_file_access.h"
#include "readers/sorrel/sorrel_outputs.h"

namespace qm::readers::sorrel {
namespace {

// Caps the length that substr keeps for the extension.
constexpr std::size_t kMaxExtension = 255;

// Returns the text from the last dot, lowercased, so "/d/Run.VAD" gives ".vad". It is empty when
// there is no dot or the last dot lies in a directory name, as in "/d.x/run". Only '/' counts as a
// separator.
std::string lowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot, kMaxExtension);
  // The lambda takes unsigned char, so bytes above 127 are not passed to tolower as negative
  // values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// The view points into the record buffer and is only valid while that buffer lives.
std::string_view fieldOf(const ByteView& v, std::size_t offset, std::size_t width) {
  const auto b = v.bytes(offset, width);
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Log value areas by code: one u32, two u16, one u16, a text, or a signed byte and a text.
enum class LogValues { None, Word, TwoHalves, OneHalf, Text, ByteAndText };

// Codes 0, 1 and 0x1000001 to 0x1000007 hold one u32. The listed codes hold two u16 or one u16.
// Codes 0x30021 to 0x30025 hold one u16. Any other code has no values.
LogValues logValuesOf(std::uint32_t code) {
  if (code == 0 || code == 1 || (code >= 0x1000001 && code <= 0x1000007)) return LogValues::Word;
  switch (code) {
    case 0x30002: case 0x30003: case 0x30004: case 0x30006: case 0x3000A: case 0x3000F: case 0x30010:
    case 0x3001A: case 0x3001B: case 0x3001C: case 0x1010000: case 0x1010001: case 0x1010002:
      return LogValues::TwoHalves;
    case 0x1010003: case 0x1010004:
      return LogValues::OneHalf;
    case 0x30016:
      return LogValues::Text;
    case 0x3002B: case 0x3002C: case 0x3002D:
      return LogValues::ByteAndText;
    default:
      return code >= 0x30021 && code <= 0x30025 ? LogValues::OneHalf : LogValues::None;
  }
}

// The value area starts at byte 60. A text takes 24 bytes there, or 23 after the signed byte, so
// both forms end at byte 84.
constexpr std::size_t kLogValueArea = 60;
constexpr std::size_t kLogValueTextWidth = 24;
constexpr std::size_t kLogByteTextWidth = 23;

}  // namespace

// A function-local static, so the table is built on first use and its initialization is
// thread-safe.
HandleTable<CDllSorrelFileAccess>& readers() {
  static HandleTable<CDllSorrelFileAccess> table;
  return table;
}

// Matching happens after lowercasing, so ".VSE" and ".vse" both pick the block reader.
std::unique_ptr<CDllSorrelFileAccess> readerForPath(const std::string& path) {
  const std::string ext = lowerExtension(path);
  if (ext == ".vad" || ext == ".vae") return std::make_unique<CSorrelFixedFileAccess>();
  if (ext == ".vsd" || ext == ".vse") return std::make_unique<CSorrelBlockFileAccess>();
  return nullptr;
}

std::int32_t openReader(const char* path, std::uint32_t* handle) {
  // Cleared first so every failing path leaves 0 behind.
  if (handle) *handle = 0;
  if (!path) return SORREL_STATUS_CANNOT_OPEN;
  auto reader = readerForPath(path);
  if (!reader) return SORREL_STATUS_CANNOT_OPEN;
  const std::int32_t status = reader->OpenReadFile(path);
  // With a null handle pointer, a successfully opened reader is destroyed here. The open status is
  // returned either way.
  if (status != SORREL_STATUS_OK || !handle) return status;
  const std::uint32_t added = readers().add(std::move(reader));
  // A handle of 0 means no reader, so an add result of 0 is reported as a failed open.
  if (added == 0) return SORREL_STATUS_CANNOT_OPEN;
  *handle = added;
  return SORREL_STATUS_OK;
}

// take removes the reader from the table, and the handle is zeroed so that a second close does
// nothing.
void closeReader(std::uint32_t* handle) {
  if (!handle || *handle == 0) return;
  readers().take(*handle);
  *handle = 0;
}

std::int32_t unpackAlarmEvent(CDllSorrelFileAccess& reader, std::int32_t index, const AlarmEventOutputs& out) {
  // Zeroed so that any field the reader does not write reads as 0.
  std::uint8_t record[kAlarmRecordSize] = {};
  const std::int32_t status = reader.GetAlarmEventData(index, record);
  if (status != SORREL_STATUS_OK) return status;
  const ByteView r(record);
  put(out.channel, r.i16(4));
  put(out.position, r.i32(16));
  put(out.seconds, r.i32(8));
  put(out.ms, r.i32(12));
  put(out.levelBit, r.i16(26));
  put(out.alarmType, r.i16(28));
  put(out.alarmStatus, r.i16(24));
  return status;
}

std::int32_t unpackLoginUser(CDllSorrelFileAccess& reader, std::int32_t index, const LoginUserOutputs& out) {
  std::uint8_t record[kLoginUserRecordSize] = {};
  const std::int32_t status = reader.GetLoginUserInfo(index, record);
  if (status != SORREL_STATUS_OK) return status;
  const ByteView r(record);
  put(out.word0, r.i32(0));
  put(out.word4, r.i32(4));
  putField(out.text1, fieldOf(r, 8, SORREL_LOGIN_TEXT1_SIZE), SORREL_LOGIN_TEXT1_SIZE);
  putField(out.text2, fieldOf(r, 32, SORREL_LOGIN_TEXT2_SIZE), SORREL_LOGIN_TEXT2_SIZE);
  putField(out.text3, fieldOf(r, 48, SORREL_LOGIN_TEXT3_SIZE), SORREL_LOGIN_TEXT3_SIZE);
  put(out.word72, r.i32(72));
  put(out.enabled, r.i32(76));
  put(out.word80, r.i32(80));
  return status;
}

std::int32_t unpackSignature(CDllSorrelFileAccess& reader, std::int32_t index, const SignatureOutputs& out) {
  std::uint8_t record[kSignatureRecordSize] = {};
  const std::int32_t status = reader.GetSignatureInfo(index, record);
  if (status != SORREL_STATUS_OK) return status;
  const ByteView r(record);
  put(out.state, r.i32(0));
  putField(out.text1, fieldOf(r, 8, SORREL_SIGNATURE_TEXT1_SIZE), SORREL_SIGNATURE_TEXT1_SIZE);
  putField(out.text2, fieldOf(r, 32, SORREL_SIGNATURE_TEXT2_SIZE), SORREL_SIGNATURE_TEXT2_SIZE);
  put(out.seconds, r.i32(72));
  put(out.ms, r.i32(76));
  return status;
}

std::int32_t unpackLog(CDllSorrelFileAccess& reader, std::int32_t index, const LogOutputs& out) {
  std::uint8_t record[kLogRecordSize] = {};
  const std::int32_t status = reader.GetLogInfo(index, record);
  if (status != SORREL_STATUS_OK) return status;
  const ByteView r(record);
  const std::uint32_t code = r.u32(32);
  put(out.word8, r.i32(8));
  put(out.seconds, r.i32(20));
  put(out.ms, r.i32(24));
  put(out.word28, r.i32(28));
  put(out.code, code);
  putField(out.text, fieldOf(r, 36, SORREL_LOG_TEXT_SIZE), SORREL_LOG_TEXT_SIZE);
  // Defaults of -1, -1 and an all-zero text are written first, so partial layouts still leave
  // defined outputs. For example, a OneHalf code sets only value1 and leaves value2 at -1.
  put(out.value1, -1);
  put(out.value2, -1);
  putField(out.valueText, {}, SORREL_LOG_VALUE_TEXT_SIZE);
  switch (logValuesOf(code)) {
    case LogValues::Word: put(out.value1, r.i32(kLogValueArea)); break;
    case LogValues::TwoHalves:
      put(out.value1, r.u16(kLogValueArea));
      put(out.value2, r.u16(kLogValueArea + 2));
      break;
    case LogValues::OneHalf: put(out.value1, r.u16(kLogValueArea)); break;
    case LogValues::Text:
      putField(out.valueText, fieldOf(r, kLogValueArea, kLogValueTextWidth), SORREL_LOG_VALUE_TEXT_SIZE);
      break;
    case LogValues::ByteAndText:
      // A signed byte, with its text starting one byte later.
      put(out.value1, r.i8(kLogValueArea));
      putField(out.valueText, fieldOf(r, kLogValueArea + 1, kLogByteTextWidth), SORREL_LOG_VALUE_TEXT_SIZE);
      break;
    case LogValues::None: break;
  }
  put(out.subCount, r.u16(2));
  return status;
}

// Fills one sub-entry of a log record and copies its value at offset 4 and its text at offset 16.
std::int32_t unpackSubLog(CDllSorrelFileAccess& reader, std::int32_t logIndex, std::int32_t subIndex,
                          std::int32_t* value, char* data) {
  std::uint8_t record[kSubLogRecordSize] = {};
  const std::int32_t status = reader.GetSubLogInfo(logIndex, subIndex, record);
  if (status != SORREL_STATUS_OK) return status;
  const ByteView r(record);
  put(value, r.i32(4));
  putField(data, fieldOf(r, 16, SORREL_SUB_LOG_TEXT_SIZE), SORREL_SUB_LOG_TEXT_SIZE);
  return status;
}

}  // namespace qm::readers::sorrel
