/*
 * Builds a QNFunctions table whose entries answer from a FakeQnFile held in memory. Each lambda
 * captures a pointer to the caller's file, so a test may change statuses or data after building
 * the table, and the next call sees the change; opens and closes are counted there. Lookups check
 * the handle against FakeQnFile::kHandle and each index against its vector, and answer
 * QN_STATUS_BAD_ARGUMENT when either fails. The short and long FIFO reads share one template, and
 * the float read reuses the long entry.
 */
#include "app/bindings/qn/tests/fake_qn_library.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/bindings/core/tests/fake_library_outputs.h"

namespace qm::bindings::test {
namespace {

// Stores the double's 64 bits in two 32-bit words, low word first; a null destination is skipped,
// so a caller can pass null for a range it does not want.
void putDouble(double value, std::uint32_t* words) {
  if (!words) return;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  words[0] = static_cast<std::uint32_t>(bits);
  words[1] = static_cast<std::uint32_t>(bits >> 32);
}

// Null for any unit or FIFO index outside the file, negative ones included, so callers test a
// single pointer.
const FakeQnFifo* fifoOf(const FakeQnFile& file, std::int32_t unit, std::int32_t fifo) {
  if (unit < 0 || static_cast<std::size_t>(unit) >= file.units.size()) return nullptr;
  const auto& fifos = file.units[static_cast<std::size_t>(unit)].fifos;
  if (fifo < 0 || static_cast<std::size_t>(fifo) >= fifos.size()) return nullptr;
  return &fifos[static_cast<std::size_t>(fifo)];
}

// One FIFO read as the library does it, values of type T.
template <typename T>
std::int32_t readFifo(const FakeQnFile& file, std::uint32_t handle, std::int32_t unit, std::int32_t fifo,
                      std::int32_t position, std::int32_t count, std::int32_t start, std::int32_t* seconds,
                      std::int32_t* milliseconds, std::uint16_t* alarmWords, T* values) {
  const FakeQnFifo* f = fifoOf(file, unit, fifo);
  // The sum is taken in 64 bits so start plus count cannot overflow, e.g. start 2147483647 with
  // count 1 is rejected rather than wrapping.
  if (handle != FakeQnFile::kHandle || !f || start < 0 || count < 0 ||
      static_cast<std::uint64_t>(start) + static_cast<std::uint64_t>(count) > f->dataCount) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  // Damage is checked only after the arguments pass. With damagedFrom 10, five scans from 5 end at
  // scan 9 and succeed, while five from 6 reach scan 10 and fail. The default UINT32_MAX is never
  // reached.
  if (static_cast<std::uint64_t>(start) + static_cast<std::uint64_t>(count) > f->damagedFrom) {
    return QN_STATUS_READ_ERROR;
  }
  const auto p = static_cast<std::uint32_t>(position);
  // Times alone are read at any position; a value slot needs a channel there.
  if ((alarmWords || values) && !f->values.count(p)) return QN_STATUS_BAD_ARGUMENT;
  for (std::int32_t i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(start + i);
    // .at throws when seconds, milliseconds or values are shorter than dataCount, so a test that
    // reads scans must fill them to that length.
    if (seconds) seconds[i] = f->seconds.at(k);
    if (milliseconds) milliseconds[i] = f->milliseconds.at(k);
    // A position without alarm words reads alarm word 0 for every scan.
    if (alarmWords) alarmWords[i] = f->alarmWords.count(p) ? f->alarmWords.at(p).at(k) : 0;
    if (values) values[i] = static_cast<T>(f->values.at(p).at(k));
  }
  return QN_STATUS_OK;
}

}  // namespace

QNFunctions fakeQnFunctions(FakeQnFile& file) {
  QNFunctions f;
  FakeQnFile* d = &file;
  // Only kHandle counts as open; every other handle fails the lookups.
  const auto known = [d](std::uint32_t handle) { return handle == FakeQnFile::kHandle; };

  f.DllQNOpenReadFile = [d](const char*, std::uint32_t* handle) {
    ++d->opens;
    *handle = d->openStatus == QN_STATUS_OK ? FakeQnFile::kHandle : 0;
    return d->openStatus;
  };
  f.DllQNCloseReadFile = [d](std::uint32_t* handle) {
    // Ignoring handle 0 without counting lets a test see that a file that never opened is not
    // closed.
    if (*handle == 0) return;
    ++d->closes;
    *handle = 0;
  };
  f.DllQNGetFileHeader = [d, known](std::uint32_t handle, std::uint16_t* fileType, std::uint16_t* fileStatus,
                                    std::uint32_t*, std::uint32_t*, std::uint32_t* post, std::uint32_t* creator,
                                    std::uint8_t* identifier, std::int64_t*, std::uint32_t* startReason,
                                    std::uint32_t* stopReason, std::int64_t*, std::int64_t*, std::int32_t* startSeconds,
                                    std::int32_t* startMs, std::int32_t* endSeconds, std::int32_t* endMs,
                                    std::uint32_t*, std::uint32_t* commentLength, std::uint32_t* channelCount,
                                    std::uint32_t* alarmFlag, std::uint32_t* groupCount, std::uint32_t*,
                                    std::uint32_t* markCount, std::uint8_t* referenceIdentifier, std::uint32_t*,
                                    std::uint32_t* unitCount) -> std::int32_t {
    if (!known(handle)) return QN_STATUS_BAD_ARGUMENT;
    if (d->headerStatus != QN_STATUS_OK) return d->headerStatus;
    // Both buffers must hold QN_IDENTIFIER_SIZE bytes, because null is not allowed here.
    std::memset(identifier, 0xAB, QN_IDENTIFIER_SIZE);  // written unconditionally, as the library does
    std::memset(referenceIdentifier, 0xCD, QN_IDENTIFIER_SIZE);
    put(fileType, d->fileType);
    put(fileStatus, d->fileStatus);
    put(post, d->post);
    put(creator, d->creator);
    put(startReason, d->startReason);
    put(stopReason, d->stopReason);
    put(startSeconds, d->startSeconds);
    put(startMs, d->startMilliseconds);
    put(endSeconds, d->endSeconds);
    put(endMs, d->endMilliseconds);
    // Never below 128: a 13-byte comment reports 128, and a longer one reports its own size.
    put(commentLength, static_cast<std::uint32_t>(std::max<std::size_t>(128, d->comment.size())));
    put(channelCount, static_cast<std::uint32_t>(d->channels.size()));
    put(alarmFlag, d->alarmDataFlag);
    put(groupCount, static_cast<std::uint32_t>(d->groups.size()));
    put(markCount, static_cast<std::uint32_t>(d->marks.size()));
    put(unitCount, static_cast<std::uint32_t>(d->units.size()));
    return QN_STATUS_OK;
  };
  // An unknown handle writes nothing but still answers OK.
  f.DllQNGetFileComment = [d, known](std::uint32_t handle, std::int32_t length, char* buffer) {
    if (known(handle)) putPadded(buffer, d->comment, static_cast<std::size_t>(length));
    return QN_STATUS_OK;
  };
  f.DllQNGetFileGroupName = [d, known](std::uint32_t handle, std::int32_t group, char* name) {
    if (!known(handle) || !inRange(group, d->groups)) {
      return QN_STATUS_BAD_ARGUMENT;
    }
    putPadded(name, d->groups[static_cast<std::size_t>(group)], QN_GROUP_NAME_SIZE);
    return QN_STATUS_OK;
  };
  f.DllQNGetFileMarkData = [d, known](std::uint32_t handle, std::int32_t index, std::uint16_t* kind,
                                      std::uint16_t* group, std::uint32_t* colour, std::uint32_t*, char* message) {
    if (!known(handle) || !inRange(index, d->marks)) {
      return QN_STATUS_BAD_ARGUMENT;
    }
    const FakeQnMark& m = d->marks[static_cast<std::size_t>(index)];
    put(kind, m.kind);
    put(group, m.group);
    put(colour, m.colour);
    putPadded(message, m.text, QN_MARK_TEXT_SIZE);
    return QN_STATUS_OK;
  };
  f.DllQNGetFileChannelInfo = [d, known](std::uint32_t handle, std::int32_t index, std::uint32_t* kind,
                                         std::uint32_t* number, char* tag, char* name, char* unit,
                                         std::uint32_t* unitIndex, std::uint32_t* fifoIndex, std::uint32_t* position,
                                         std::uint32_t* decimals, std::uint32_t* r0, std::uint32_t* r1,
                                         std::uint32_t* r2, std::uint32_t* r3, std::uint32_t* r4, std::uint32_t* r5) {
    if (!known(handle) || !inRange(index, d->channels)) {
      return QN_STATUS_BAD_ARGUMENT;
    }
    const FakeQnChannel& c = d->channels[static_cast<std::size_t>(index)];
    put(kind, c.kind);
    put(number, c.numberField);
    putPadded(tag, c.tag, QN_TAG_TEXT_SIZE);
    putPadded(name, c.comment, QN_NAME_TEXT_SIZE);
    putPadded(unit, c.unit, QN_UNIT_TEXT_SIZE);
    put(unitIndex, c.unitIndex);
    put(fifoIndex, c.fifoIndex);
    put(position, c.position);
    put(decimals, c.decimals);
    std::uint32_t* range[] = {r0, r1, r2, r3, r4, r5};
    for (std::size_t i = 0; i < 6; ++i) putDouble(c.range[i], range[i]);
    return QN_STATUS_OK;
  };
  f.DllQNGetFileAlarmInfo = [d, known](std::uint32_t handle, std::int32_t channel, std::int32_t level,
                                       std::uint32_t* type, std::uint32_t* on, std::uint32_t* off) {
    // Four levels, 0 to 3, each with its own type; the on and off values belong to the channel and
    // are the same for every level.
    if (!known(handle) || !inRange(channel, d->channels) || level < 0 || level > 3) {
      return QN_STATUS_BAD_ARGUMENT;
    }
    const FakeQnChannel& c = d->channels[static_cast<std::size_t>(channel)];
    put(type, c.alarmTypes[static_cast<std::size_t>(level)]);
    putDouble(c.alarmOn, on);
    putDouble(c.alarmOff, off);
    return QN_STATUS_OK;
  };
  f.DllQNGetFileUnitHeader = [d, known](std::uint32_t handle, std::int32_t unit, std::uint32_t*, std::uint32_t* serial,
                                        std::uint32_t*, std::uint32_t* fifoCount) {
    if (!known(handle) || !inRange(unit, d->units)) {
      return QN_STATUS_BAD_ARGUMENT;
    }
    // The fake's serial value names its unit.
    if (serial) {
      // The unit index goes into the first serial word, and DllQNSerialToString looks up that
      // unit's serial text by it.
      serial[0] = static_cast<std::uint32_t>(unit);
      serial[1] = 0;
    }
    put(fifoCount, static_cast<std::uint32_t>(d->units[static_cast<std::size_t>(unit)].fifos.size()));
    return QN_STATUS_OK;
  };
  f.DllQNSerialToString = [d](const std::uint32_t* serial, char* text) {
    // Zeroed first and filled with at most QN_SERIAL_TEXT_SIZE - 1 bytes, so the text always ends
    // in a zero byte; a first word beyond the units throws from .at.
    std::memset(text, 0, QN_SERIAL_TEXT_SIZE);
    putPadded(text, d->units.at(serial[0]).serial, QN_SERIAL_TEXT_SIZE - 1);
  };
  f.DllQNGetFileFifoHeader = [d, known](std::uint32_t handle, std::int32_t unit, std::int32_t fifo, std::uint32_t*,
                                        std::uint32_t*, std::uint32_t* interval, std::uint32_t*,
                                        std::uint32_t* dataCount, std::int32_t*, std::int32_t*, std::int32_t*,
                                        std::int32_t*, std::uint32_t*) {
    // Only interval and data count are written; the other header outputs keep what the caller had
    // there.
    const FakeQnFifo* f = fifoOf(*d, unit, fifo);
    if (!known(handle) || !f) return QN_STATUS_BAD_ARGUMENT;
    put(interval, f->interval);
    put(dataCount, f->dataCount);
    return QN_STATUS_OK;
  };
  f.DllQNGetFileFifoShortData = [d](std::uint32_t handle, std::int32_t unit, std::int32_t fifo, std::int32_t position,
                                    std::int32_t count, std::int32_t start, std::int64_t*, std::int32_t* seconds,
                                    std::int32_t* ms, std::uint16_t* alarms, std::int16_t* values) {
    return readFifo(*d, handle, unit, fifo, position, count, start, seconds, ms, alarms, values);
  };
  f.DllQNGetFileFifoLongData = [d](std::uint32_t handle, std::int32_t unit, std::int32_t fifo, std::int32_t position,
                                   std::int32_t count, std::int32_t start, std::int64_t*, std::int32_t* seconds,
                                   std::int32_t* ms, std::uint16_t* alarms, std::int32_t* values) {
    return readFifo(*d, handle, unit, fifo, position, count, start, seconds, ms, alarms, values);
  };
  // The float entry is the long one, so a float read returns the same stored int32 values.
  f.DllQNGetFileFifoFloatData = f.DllQNGetFileFifoLongData;
  // Times split as the header states: as UTC, with times before 1970 unsplittable.
  f.DllQNtoDateTime = putCalendarSplit;

  return f;
}

}  // namespace qm::bindings::test
