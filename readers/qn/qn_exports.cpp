// The plain C exports of DllQNFileAccess: resolve the handle, call the
// reader, hand the result out through the caller's pointers.
#include <cstring>
#include <memory>

#include "readers/common/handle_table.h"
#include "readers/common/reader_export.h"
#include "readers/common/to_date_time.h"
#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"

using qm::readers::guardedExport;
using qm::readers::guardedProcedure;
using namespace qm::readers::qn;

namespace {

// One table of open readers for the whole library, built on first use. Every export looks its
// handle up here and answers QN_STATUS_BAD_ARGUMENT when no reader comes back.
qm::readers::HandleTable<CDllQnFileAccess>& readers() {
  static qm::readers::HandleTable<CDllQnFileAccess> table;
  return table;
}

template <typename T>
void put(T* out, T value) {
  // Every output pointer is optional: a null pointer skips that value, so callers pass null for
  // the fields they do not need.
  if (out) *out = value;
}

// An 8-byte value as two 32-bit words, low half first.
void putWords(std::uint32_t* out, std::uint64_t value) {
  if (!out) return;
  // The caller's array must hold two words; for example 0x0000000500000003 writes 3 and then 5.
  out[0] = static_cast<std::uint32_t>(value);
  out[1] = static_cast<std::uint32_t>(value >> 32);
}

// A fixed-width text field into exactly `width` bytes: the text up to its
// first NUL, zeros after it, no terminator when the text fills the field.
void putField(char* out, const char* field, std::size_t width) {
  if (!out) return;
  // strnlen stops at `width`, so a field with no NUL copies all `width` bytes and the memset
  // writes nothing. With width 8 and "ABC", 3 bytes are copied, then 5 zeros.
  const std::size_t n = strnlen(field, width);
  std::memcpy(out, field, n);
  std::memset(out + n, 0, width - n);
}

constexpr std::int32_t kSerialShifts = 9;  // 7-bit characters from bit 56 down to bit 0
constexpr std::int32_t kSerialBits = 7;
// The text is zeroed for 10 bytes, one more than the nine characters written, so the result always
// ends in a NUL.
constexpr std::size_t kSerialCleared = 10;

// Shared body of the short and long FIFO exports. Note that the reader takes count, valueSize and
// start in a different order than this function's parameters.
int32_t readFifo(uint32_t handle, int32_t unit, int32_t fifo, int32_t position, int32_t count,
                 int32_t start, int valueSize, const ScanColumns& out) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    return reader->GetQnFileFifoData(unit, fifo, position, out, count, valueSize, start);
  });
}

}  // namespace

QM_READER_EXPORT int32_t DllQNOpenReadFile(const char* path, uint32_t* handle) {
  return guardedExport(QN_STATUS_CANNOT_OPEN, [&]() -> int32_t {
    // The handle is zeroed first, so a failed open leaves 0, and DllQNCloseReadFile ignores 0.
    if (handle) *handle = 0;
    if (!path) return QN_STATUS_CANNOT_OPEN;
    auto reader = std::make_unique<CDllQnFileAccess>();
    const int status = reader->openReadFileInfo(path);
    // With a null `handle`, the file is still opened and checked and its status returned. The
    // reader is then released at the end of this scope instead of being stored.
    if (status != QN_STATUS_OK || !handle) return status;
    const uint32_t added = readers().add(std::move(reader));
    // add returning 0 means the reader was not stored; 0 is never handed out as a handle.
    if (added == 0) return QN_STATUS_CANNOT_OPEN;
    *handle = added;
    return QN_STATUS_OK;
  });
}

QM_READER_EXPORT void DllQNCloseReadFile(uint32_t* handle) {
  guardedProcedure([&] {
    if (!handle || *handle == 0) return;
    // take removes the reader from the table. Zeroing the caller's handle afterwards makes a
    // second close do nothing.
    readers().take(*handle);
    *handle = 0;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileHeader(
    uint32_t handle, uint16_t* fileType, uint16_t* fileStatus, uint32_t* timeZoneWord0,
    uint32_t* timeZoneWord1, uint32_t* timeCorrection, uint32_t* creator, uint8_t* fileIdentifier,
    int64_t* value48, uint32_t* startReason, uint32_t* stopReason, int64_t* value64,
    int64_t* pcTimeLimit, int32_t* startSeconds, int32_t* startMilliseconds, int32_t* endSeconds,
    int32_t* endMilliseconds, uint32_t* flagWord, uint32_t* commentLength, uint32_t* channelCount,
    uint32_t* alarmSettingsPerChannel, uint32_t* groupCount, uint32_t* channelsPerGroup,
    uint32_t* markCount, uint8_t* referenceFileIdentifier, uint32_t* referenceFileCount,
    uint32_t* unitCount) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    // Most values are copied from the stored fixed header. The channel, group, mark and
    // reference-file counts are instead the sizes of the tables the reader parsed.
    const QnHeaderArea& h = reader->GetQnFileHeader();
    const QnFixedHeader& f = h.fixed;
    put(fileType, f.fileType);
    put(fileStatus, f.fileStatus);
    put(timeZoneWord0, f.timeZone.word0);
    put(timeZoneWord1, f.timeZone.word1);
    put(timeCorrection, f.timeCorrection);
    put(creator, f.creator);
    // The identifier is copied raw, all QN_IDENTIFIER_SIZE bytes, without a terminator.
    if (fileIdentifier) std::memcpy(fileIdentifier, f.fileIdentifier, QN_IDENTIFIER_SIZE);
    put(value48, f.value48);
    put(startReason, f.startReason);
    put(stopReason, f.stopReason);
    put(value64, f.value64);
    put(pcTimeLimit, f.pcTimeLimit);
    put(startSeconds, f.startTime.seconds);
    put(startMilliseconds, f.startTime.milliseconds);
    put(endSeconds, f.endTime.seconds);
    put(endMilliseconds, f.endTime.milliseconds);
    put(flagWord, f.flagWord);
    put(commentLength, f.commentLength);
    put(channelCount, static_cast<uint32_t>(h.channels.size()));
    put(alarmSettingsPerChannel, h.alarmSettingsPerChannel);
    put(groupCount, static_cast<uint32_t>(h.groups.size()));
    put(channelsPerGroup, h.channelsPerGroup);
    put(markCount, static_cast<uint32_t>(h.marks.size()));
    if (referenceFileIdentifier) {
      std::memcpy(referenceFileIdentifier, h.referenceIdentifier, QN_IDENTIFIER_SIZE);
    }
    put(referenceFileCount, static_cast<uint32_t>(h.referenceFiles.size()));
    put(unitCount, h.unitCount);
    return QN_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileComment(uint32_t handle, int32_t length, char* buffer) {
  return guardedExport(QN_STATUS_OK, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    // Always reports QN_STATUS_OK. An unknown handle or a length of zero or less leaves the buffer
    // untouched.
    if (reader && length > 0) reader->GetQnFileComment(buffer, static_cast<std::size_t>(length));
    return QN_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileGroupName(uint32_t handle, int32_t group, char* name) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    char stored[QN_GROUP_NAME_SIZE];
    // The name is read into a local buffer first, so the caller's buffer is written only on
    // success. It then receives all QN_GROUP_NAME_SIZE bytes as stored.
    const int status = reader->GetQnFileGroupName(group, stored);
    if (status == QN_STATUS_OK && name) std::memcpy(name, stored, sizeof(stored));
    return status;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileGroupChInfo(
    uint32_t handle, int32_t group, int32_t entry, uint32_t* word0, uint32_t* word4,
    uint32_t* word8, uint32_t* word12, uint32_t* word16, uint32_t* word20, uint32_t* value24,
    uint32_t* value32, uint32_t* word40, uint32_t* word44, uint32_t* word48, uint32_t* word52,
    uint32_t* value56, uint32_t* value64, uint32_t* word72) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    QNFileDispChR0100 e{};
    const int status = reader->GetQnFileGroupChInfo(group, entry, e);
    if (status != QN_STATUS_OK) return status;
    put(word0, e.word0);
    put(word4, e.word4);
    put(word8, e.word8);
    put(word12, e.word12);
    put(word16, e.word16);
    put(word20, e.word20);
    // Each 8-byte field goes out as two 32-bit words, low half first, so each of these pointers
    // must address two words.
    putWords(value24, e.value24);
    putWords(value32, e.value32);
    put(word40, e.word40);
    put(word44, e.word44);
    put(word48, e.word48);
    put(word52, e.word52);
    putWords(value56, e.value56);
    putWords(value64, e.value64);
    put(word72, e.word72);
    return QN_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileMarkData(uint32_t handle, int32_t index, uint16_t* kind,
                                              uint16_t* word2, uint32_t* word4, uint32_t* value8,
                                              char* message) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    QNFileMarkR0100 mark{};
    const int status = reader->GetQnFileMarkData(index, mark);
    if (status != QN_STATUS_OK) return status;
    put(kind, mark.kind);
    put(word2, mark.word2);
    put(word4, mark.word4);
    putWords(value8, mark.value8);
    // The message fills exactly QN_MARK_TEXT_SIZE bytes, zero-padded, and has no terminator when
    // the text fills the field.
    putField(message, mark.message, QN_MARK_TEXT_SIZE);
    return QN_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileRefFileNo(uint32_t handle, int32_t index, int64_t* number) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    int64_t value = 0;
    const int status = reader->GetQnFileRefFileNo(index, value);
    // `number` is written only on success.
    if (status == QN_STATUS_OK) put(number, value);
    return status;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileChannelInfo(
    uint32_t handle, int32_t channel, uint32_t* valueWord, uint32_t* word4, char* tag, char* name,
    char* unit, uint32_t* unitIndex, uint32_t* fifoIndex, uint32_t* position, uint32_t* word76,
    uint32_t* scale80, uint32_t* scale88, uint32_t* scale96, uint32_t* scale104,
    uint32_t* scale112, uint32_t* scale120) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    QNFileChannelR0102 c{};
    const int status = reader->GetQnFileChannelInfo(channel, c);
    // Without a channel table every output reads as an empty record (unit 0,
    // FIFO 0), so a caller that does not test the status names no stale FIFO.
    if (status != QN_STATUS_OK && status != QN_STATUS_TABLE_ABSENT) return status;
    put(valueWord, c.valueWord);
    put(word4, c.word4);
    putField(tag, c.tag, QN_TAG_TEXT_SIZE);
    putField(name, c.name, QN_NAME_TEXT_SIZE);
    putField(unit, c.unit, QN_UNIT_TEXT_SIZE);
    put(unitIndex, c.unitIndex);
    put(fifoIndex, c.fifoIndex);
    put(position, c.position);
    put(word76, c.word76);
    // The six 8-byte scale values go out in the order of c.scale, each as two words, low half
    // first.
    uint32_t* scales[kScaleValues] = {scale80, scale88, scale96, scale104, scale112, scale120};
    for (std::size_t i = 0; i < kScaleValues; ++i) putWords(scales[i], c.scale[i]);
    // Returns QN_STATUS_TABLE_ABSENT when the channel table is missing, even though the outputs
    // were filled.
    return status;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileAlarmInfo(uint32_t handle, int32_t channel, int32_t level,
                                               uint32_t* alarmType, uint32_t* onValue,
                                               uint32_t* offValue) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    QNFileChannelR0102 c{};
    const int status = reader->GetQnFileChannelInfo(channel, c);
    if (status != QN_STATUS_OK) return status;
    // The level is checked after the channel lookup, so an unknown channel reports its own status
    // first. Valid levels run from 0 to kAlarmLevels - 1.
    if (level < 0 || static_cast<std::size_t>(level) >= kAlarmLevels) return QN_STATUS_BAD_ARGUMENT;
    const QNFileAlarmR0100& alarm = c.alarms[level];
    put(alarmType, alarm.alarmType);
    putWords(onValue, alarm.onValue);
    putWords(offValue, alarm.offValue);
    return QN_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileUnitHeader(uint32_t handle, int32_t unit, uint32_t* word4,
                                                uint32_t* serialNumber, uint32_t* word16,
                                                uint32_t* fifoCount) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    QNFileUnitHeaderR0100 h{};
    const int status = reader->GetQnFileUnitDataHeader(unit, h);
    if (status != QN_STATUS_OK) return status;
    put(word4, h.word4);
    // The serial number goes out as two words, low half first, which is the form
    // DllQNSerialToString takes.
    putWords(serialNumber, static_cast<uint64_t>(h.serialNumber));
    put(word16, h.word16);
    put(fifoCount, h.fifoCount);
    return QN_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileFifoHeader(uint32_t handle, int32_t unit, int32_t fifo,
                                                uint32_t* flags, uint32_t* word8,
                                                uint32_t* samplingInterval, uint32_t* word48,
                                                uint32_t* scanCount, int32_t* time32Seconds,
                                                int32_t* time32Milliseconds, int32_t* time40Seconds,
                                                int32_t* time40Milliseconds, uint32_t* word52) {
  return guardedExport(QN_STATUS_READ_ERROR, [&]() -> int32_t {
    const CDllQnFileAccess* reader = readers().get(handle);
    if (!reader) return QN_STATUS_BAD_ARGUMENT;
    QNFileFifoHeaderR0102 h{};
    const int status = reader->GetQnFileFifoHeader(unit, fifo, h);
    if (status != QN_STATUS_OK) return status;
    put(flags, h.flags);
    put(word8, h.word8);
    put(samplingInterval, h.samplingInterval);
    put(word48, h.word48);
    // The scan count comes from the reader's parsed FIFO, which counts last minus first scan
    // number plus one, not from a header field. Indexing units() directly relies on
    // GetQnFileFifoHeader having accepted this unit and FIFO.
    put(scanCount, reader->units()[static_cast<std::size_t>(unit)].fifos[static_cast<std::size_t>(fifo)].scanCount());
    put(time32Seconds, h.time32.seconds);
    put(time32Milliseconds, h.time32.milliseconds);
    put(time40Seconds, h.time40.seconds);
    put(time40Milliseconds, h.time40.milliseconds);
    put(word52, h.word52);
    return QN_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllQNGetFileFifoShortData(uint32_t handle, int32_t unit, int32_t fifo,
                                                   int32_t position, int32_t count, int32_t start,
                                                   int64_t* pcTimes, int32_t* seconds,
                                                   int32_t* milliseconds, uint16_t* alarmWords,
                                                   int16_t* values) {
  // Short data: each value is a 16-bit integer. The ScanColumns fields are filled in the order PC
  // times, seconds, milliseconds, alarm words, values.
  return readFifo(handle, unit, fifo, position, count, start, kShortSlotSize,
                  {pcTimes, seconds, milliseconds, alarmWords, values});
}

QM_READER_EXPORT int32_t DllQNGetFileFifoLongData(uint32_t handle, int32_t unit, int32_t fifo,
                                                  int32_t position, int32_t count, int32_t start,
                                                  int64_t* pcTimes, int32_t* seconds,
                                                  int32_t* milliseconds, uint16_t* alarmWords,
                                                  int32_t* values) {
  // Long data: each value is 4 bytes, read into a 32-bit integer.
  return readFifo(handle, unit, fifo, position, count, start, kFloatSlotSize,
                  {pcTimes, seconds, milliseconds, alarmWords, values});
}

// Integers and floats share one reader: the 4 value bytes are handed out as stored.
extern "C" __attribute__((visibility("default"), alias("DllQNGetFileFifoLongData"))) int32_t
DllQNGetFileFifoFloatData(uint32_t handle, int32_t unit, int32_t fifo, int32_t position,
                          int32_t count, int32_t start, int64_t* pcTimes, int32_t* seconds,
                          int32_t* milliseconds, uint16_t* alarmWords, int32_t* values);

QM_READER_EXPORT void DllQNSerialToString(const uint32_t* serialNumber, char* text) {
  guardedProcedure([&] {
    if (!text) return;
    std::memset(text, 0, kSerialCleared);
    if (!serialNumber) return;
    // The two words are joined low half first, the same layout putWords writes.
    const uint64_t serial = serialNumber[0] | (static_cast<uint64_t>(serialNumber[1]) << 32);
    for (int32_t i = 0; i < kSerialShifts; ++i) {
      // i = 0 takes bits 62 to 56 and i = 8 takes bits 6 to 0, so bit 63 is never used.
      const int shift = (kSerialShifts - 1 - i) * kSerialBits;
      text[i] = static_cast<char>((serial >> shift) & 0x7F);
    }
  });
}

QM_READER_EXPORT void DllQNtoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day,
                                      int32_t* hour, int32_t* minute, int32_t* second) {
  // The conversion of the seconds value into calendar fields is done entirely by toDateTime.
  guardedProcedure([&] { qm::readers::toDateTime(seconds, year, month, day, hour, minute, second); });
}
