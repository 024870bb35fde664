/*
 * Builds a table of fake Sorrel reader functions, each a lambda holding a pointer to one
 * caller-owned FakeSorrelFile that it reads answers from and counts calls on. The open fake hands
 * out the fixed kHandle unless openStatus refuses. The close fake counts only non-zero handles, so
 * matching opens and closes show every opened file was closed. Most header calls pass one shared
 * usable test on the handle and their call number before copying fields out through put and
 * putPadded. The short and long data reads share one helper that checks ranges, counts reads and
 * writes 16- or 32-bit values by the channel's value type.
 */
#include "app/bindings/sorrel/tests/fake_sorrel_library.h"

#include <algorithm>
#include <cstring>

#include "app/bindings/core/tests/fake_library_outputs.h"

namespace qm::bindings::test {
SorrelFunctions fakeSorrelFunctions(FakeSorrelFile& file) {
  // Every lambda captures this pointer, not a copy of the file, so changes a test makes after
  // building the table (failingCall, openStatus, message) reach later calls, and the file must
  // outlive the table.
  FakeSorrelFile* f = &file;
  // The handle is open and the call, numbered as in FakeSorrelFile (0: never
  // refused), is not refused.
  const auto usable = [f](std::uint32_t handle, std::int32_t call) {
    // Call numbers follow the failingCall list in FakeSorrelFile. The message, channel and alarm
    // entry reads pass 0, so failingCall never refuses them; only a wrong handle or an
    // out-of-range index does.
    return handle == FakeSorrelFile::kHandle && (call == 0 || f->failingCall != call);
  };
  SorrelFunctions s;
  s.DllSorrelOpenReadFile = [f](const char*, std::uint32_t* handle) {
    *handle = 0;
    // A refused open returns before counting and leaves the handle at 0, so the caller's later
    // close of it is not counted either; the refused-open test expects closes to stay 0.
    if (f->openStatus != SORREL_STATUS_OK) return f->openStatus;
    ++f->opens;
    *handle = FakeSorrelFile::kHandle;
    return std::int32_t{SORREL_STATUS_OK};
  };
  // Only a non-zero handle counts as a close, and the handle is zeroed afterwards, so closing the
  // same handle twice counts once.
  s.DllSorrelCloseFile = [f](std::uint32_t* handle) {
    if (*handle != 0) ++f->closes;
    *handle = 0;
  };
  s.DllSorrelGetCnctInfo = [f, usable](std::uint32_t handle, char* serial, std::int32_t* first, std::int32_t* last,
                                       std::int32_t* startSeconds, std::int32_t* startMs, std::int32_t* endSeconds,
                                       std::int32_t* endMs, std::int32_t* deviceCode, std::int32_t* word60,
                                       std::int32_t* startCondition, std::int32_t* dividingCondition,
                                       std::int32_t* words24, std::int32_t* word40) {
    // Call 1, the connection info; a refusal here answers NO_FILE before any output is written.
    if (!usable(handle, 1)) return std::int32_t{SORREL_STATUS_NO_FILE};
    putPadded(serial, f->serial, SORREL_SERIAL_SIZE);
    if (first) first[0] = first[1] = 0;  // 64-bit sample numbers: two words each
    if (last) {
      // The last sample number is dataCount - 1: dataCount 121 gives 120, and dataCount 0 would
      // give -1.
      last[0] = f->dataCount - 1;
      last[1] = 0;
    }
    put(startSeconds, f->startSeconds);
    put(startMs, f->startMs);
    put(endSeconds, f->endSeconds);
    put(endMs, f->endMs);
    put(deviceCode, f->deviceCode);
    put(word60, f->timeChange);
    put(startCondition, f->startCondition);
    put(dividingCondition, f->dividingCondition);
    if (words24) std::fill(words24, words24 + 4, 0);
    put(word40, 0);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetCommonInfo = [f, usable](std::uint32_t handle, char* model, std::int32_t* field54,
                                         std::int32_t* word56, std::int32_t* fourth, std::int32_t* field66,
                                         char* fileMessage, std::int32_t* field188, std::int32_t* crcFlag) {
    // Call 2, the common info. Only model, message and crc come from the file; the other outputs
    // are fixed values.
    if (!usable(handle, 2)) return std::int32_t{SORREL_STATUS_NO_FILE};
    putPadded(model, f->model, SORREL_MODEL_SIZE);
    put(field54, 0);
    put(word56, 0);
    put(fourth, 1);
    put(field66, 0);
    putPadded(fileMessage, f->message, SORREL_FILE_MESSAGE_SIZE);
    put(field188, 0);
    // A non-zero crc is what the summary test sets to get the red, damaged listing.
    put(crcFlag, f->crc);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetSampleDataInfo = [f, usable](std::uint32_t handle, std::int32_t* triggerPosition,
                                             std::int32_t* triggerSeconds, std::int32_t* triggerMs,
                                             std::int32_t* intervalMs, std::int32_t* dataCount,
                                             std::int32_t* alarmStates, std::int32_t* alarmCount,
                                             std::int32_t* four) {
    // Call 3, the sample data info; the trigger fields and interval are handed back exactly as the
    // fixture sets them.
    if (!usable(handle, 3)) return std::int32_t{SORREL_STATUS_NO_FILE};
    put(triggerPosition, f->triggerPosition);
    put(triggerSeconds, f->triggerSeconds);
    put(triggerMs, f->triggerMs);
    put(intervalMs, f->intervalMs);
    put(dataCount, f->dataCount);
    put(alarmStates, 0);
    // The alarm count is the size of alarms, so each index below it can be read through
    // DllSorrelGetAlarmEventData.
    put(alarmCount, static_cast<std::int32_t>(f->alarms.size()));
    put(four, 4);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetBatchInfo = [f, usable](std::uint32_t handle, std::int32_t* startKind, std::int32_t* stopKind,
                                        char* startUser, char* stopUser, std::int32_t* present) {
    // Call 4, the batch info. The users and kinds are answered even when batchPresent is 0.
    if (!usable(handle, 4)) return std::int32_t{SORREL_STATUS_NO_FILE};
    put(startKind, f->startKind);
    put(stopKind, f->stopKind);
    putPadded(startUser, f->startUser, SORREL_USER_SIZE);
    putPadded(stopUser, f->stopUser, SORREL_USER_SIZE);
    put(present, f->batchPresent);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetBatchNames = [f, usable](std::uint32_t handle, char* name, std::int32_t* number,
                                         std::int32_t* field66) {
    // Batch names, descriptions and comments all use call number 5, so a failingCall of 5 refuses
    // all three together.
    if (!usable(handle, 5)) return std::int32_t{SORREL_STATUS_NO_FILE};
    putPadded(name, f->batchName, SORREL_BATCH_NAME_SIZE);
    put(number, f->batchNumber);
    put(field66, 0);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetBatchDescription = [f, usable](std::uint32_t handle, std::int32_t index, char* title, char* text) {
    // An index outside the eight titles answers NO_FILE, not NOT_FOUND. The text is read at the
    // same index, which stays in range because titles and texts both hold eight entries.
    if (!usable(handle, 5) || !inRange(index, f->titles)) return std::int32_t{SORREL_STATUS_NO_FILE};
    putPadded(title, f->titles[static_cast<std::size_t>(index)], SORREL_DESCRIPTION_TITLE_SIZE);
    putPadded(text, f->texts[static_cast<std::size_t>(index)], SORREL_DESCRIPTION_TEXT_SIZE);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetBatchComment = [f, usable](std::uint32_t handle, std::int32_t index, std::int32_t* seconds,
                                           std::int32_t* ms, char* user, char* text) {
    // The three fixed comment slots are read the same way; an index of 3 or more answers NO_FILE.
    if (!usable(handle, 5) || !inRange(index, f->comments)) return std::int32_t{SORREL_STATUS_NO_FILE};
    const auto& c = f->comments[static_cast<std::size_t>(index)];
    put(seconds, c.seconds);
    put(ms, c.ms);
    putPadded(user, c.user, SORREL_USER_SIZE);
    putPadded(text, c.text, SORREL_COMMENT_TEXT_SIZE);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetMessageNum = [f, usable](std::uint32_t handle, std::int32_t* count) {
    // Call 6, the message count, which is the size of messages.
    if (!usable(handle, 6)) return std::int32_t{SORREL_STATUS_NO_FILE};
    put(count, static_cast<std::int32_t>(f->messages.size()));
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetMessage = [f, usable](std::uint32_t handle, std::int32_t index, std::int32_t* position, char* user,
                                      std::int32_t* number, char* text, std::int32_t* kind, std::int32_t* mask,
                                      std::int32_t* seconds1, std::int32_t* ms1, std::int32_t* seconds2,
                                      std::int32_t* ms2) {
    if (!usable(handle, 0)) return std::int32_t{SORREL_STATUS_NO_FILE};
    // An index past the messages answers NOT_FOUND, which differs from the NO_FILE answer for a
    // bad handle.
    if (!inRange(index, f->messages)) return std::int32_t{SORREL_STATUS_NOT_FOUND};
    const auto& m = f->messages[static_cast<std::size_t>(index)];
    put(position, m.position);
    putPadded(user, m.user, SORREL_USER_SIZE);
    put(number, m.number);
    putPadded(text, m.text, SORREL_MESSAGE_TEXT_SIZE);
    put(kind, m.kind);
    // Both mask words are always -1, whatever message is read.
    if (mask) mask[0] = mask[1] = -1;
    put(seconds1, m.seconds1);
    put(ms1, m.ms1);
    put(seconds2, m.seconds2);
    put(ms2, m.ms2);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetGroupNumInfo = [f, usable](std::uint32_t handle, std::int32_t* groups, std::int32_t* slots) {
    // Call 7 covers both the group count and each group's info. Sixteen slots are always reported,
    // however many groups the fixture holds.
    if (!usable(handle, 7)) return std::int32_t{SORREL_STATUS_NO_FILE};
    put(groups, static_cast<std::int32_t>(f->groups.size()));
    put(slots, 16);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetGroupInfo = [f, usable](std::uint32_t handle, std::int32_t index, char* name, std::int32_t* channels,
                                        std::int32_t* number, std::int32_t* valid) {
    if (!usable(handle, 7)) return std::int32_t{SORREL_STATUS_NO_FILE};
    if (!inRange(index, f->groups)) return std::int32_t{SORREL_STATUS_NOT_FOUND};
    const auto& g = f->groups[static_cast<std::size_t>(index)];
    // An invalid group leaves the name and channel buffers as the caller had them. Number and
    // valid are always written, and number is the index plus one, so index 1 gives 2.
    if (g.valid) {
      putPadded(name, g.name, SORREL_GROUP_NAME_SIZE);
      put(channels, g.channels);
    }
    put(number, index + 1);
    put(valid, g.valid ? 1 : 0);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetChannelNumInfo = [f, usable](std::uint32_t handle, std::int32_t* total, std::int32_t* measured,
                                             std::int32_t* math, std::int32_t* external) {
    // Call 8, the channel counts. The total is the size of channels, set apart from the measured,
    // math and external counts the fixture gives.
    if (!usable(handle, 8)) return std::int32_t{SORREL_STATUS_NO_FILE};
    put(total, static_cast<std::int32_t>(f->channels.size()));
    put(measured, f->measured);
    put(math, f->math);
    put(external, f->external);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetChannelInfo = [f, usable](std::uint32_t handle, std::int32_t index, std::int32_t* kind,
                                          std::int32_t* valueType, char* identifier, char* tag, char* unit,
                                          std::int32_t* decimals, double* scaleLow, double* scaleHigh,
                                          std::int32_t* colour, std::int32_t* logFlag, std::int32_t* scaleKind,
                                          std::int32_t* logLow, std::int32_t* logHigh) {
    if (!usable(handle, 0)) return std::int32_t{SORREL_STATUS_NO_FILE};
    if (!inRange(index, f->channels)) return std::int32_t{SORREL_STATUS_NOT_FOUND};
    const auto& c = f->channels[static_cast<std::size_t>(index)];
    put(kind, c.kind);
    put(valueType, c.valueType);
    putPadded(identifier, c.identifier, SORREL_CHANNEL_ID_SIZE);
    putPadded(tag, c.tag, SORREL_TAG_SIZE);
    putPadded(unit, c.unit, SORREL_UNIT_SIZE);
    put(decimals, c.decimals);
    put(scaleLow, c.scaleLow);
    put(scaleHigh, c.scaleHigh);
    put(colour, c.colour);
    put(logFlag, c.logFlag);
    put(scaleKind, c.scaleKind);
    put(logLow, c.logLow);
    put(logHigh, c.logHigh);
    return std::int32_t{SORREL_STATUS_OK};
  };
  s.DllSorrelGetAlarmEventData = [f, usable](std::uint32_t handle, std::int32_t index, std::int32_t* channel,
                                             std::int32_t* position, std::int32_t* seconds, std::int32_t* ms,
                                             std::int32_t* levelBit, std::int32_t* type, std::int32_t* status) {
    if (!usable(handle, 0)) return std::int32_t{SORREL_STATUS_NO_FILE};
    if (!inRange(index, f->alarms)) return std::int32_t{SORREL_STATUS_NOT_FOUND};
    const auto& a = f->alarms[static_cast<std::size_t>(index)];
    put(channel, a.channel);
    put(position, a.position);
    put(seconds, a.seconds);
    put(ms, a.ms);
    put(levelBit, a.levelBit);
    put(type, a.type);
    put(status, a.status);
    return std::int32_t{SORREL_STATUS_OK};
  };
  // This is the shared body of the short and long data reads. The handle check takes no call
  // number, so failingCall never refuses a data read. Every read that gets past the handle counts
  // in dataReads, including reads refused afterwards. Ranges are checked against the size of
  // sampleSeconds, not dataCount.
  const auto data = [f](std::uint32_t handle, std::int32_t channel, std::int32_t first, std::int32_t valueIndex,
                        std::int32_t count, void* buffer, std::int32_t* seconds, std::int32_t* ms,
                        bool wide) -> std::int32_t {
    if (handle != FakeSorrelFile::kHandle) return SORREL_STATUS_NO_FILE;
    ++f->dataReads;
    const auto samples = static_cast<std::int32_t>(f->sampleSeconds.size());
    // A read is refused when first + count is over failDataFrom. With failDataFrom 9, first 5 and
    // count 4 give 9 and pass, while count 5 gives 10 and is refused. Any single-sample read is
    // refused while timesRefused is set.
    if (!inRange(channel, f->channels) || valueIndex < 0 || valueIndex > 1 || first < 0 || count < 0 ||
        first + count > samples || first + count > f->failDataFrom || (count == 1 && f->timesRefused)) {
      return SORREL_STATUS_NOT_FOUND;
    }
    // An empty read succeeds before touching the buffer or the time outputs.
    if (count == 0) return SORREL_STATUS_OK;
    const auto& c = f->channels[static_cast<std::size_t>(channel)];
    const auto& values = valueIndex == 0 ? c.values : c.secondValues;
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t v = values[static_cast<std::size_t>(first + k)];
      // A wide read stores each value as 4 bytes at offset 4*k. A narrow read casts it to int16
      // and stores 2 bytes at 2*k, so a value outside the int16 range does not come back
      // unchanged.
      if (wide) {
        std::memcpy(static_cast<char*>(buffer) + 4 * k, &v, 4);
      } else {
        const auto narrow = static_cast<std::int16_t>(v);
        std::memcpy(static_cast<char*>(buffer) + 2 * k, &narrow, 2);
      }
    }
    // Only the time of sample first is handed back, whatever count is.
    put(seconds, f->sampleSeconds[static_cast<std::size_t>(first)]);
    put(ms, f->sampleMs[static_cast<std::size_t>(first)]);
    return SORREL_STATUS_OK;
  };
  s.DllSorrelGetShortData = [f, data](std::uint32_t handle, std::int32_t channel, std::int32_t first,
                                      std::int32_t valueIndex, std::int32_t count, void* buffer,
                                      std::int32_t* seconds, std::int32_t* ms) {
    // The width follows the channel's valueType: 0 gives 16-bit values and any other value gives
    // 32-bit values. An out-of-range channel goes narrow and is then refused inside data.
    const bool wide = inRange(channel, f->channels) && f->channels[static_cast<std::size_t>(channel)].valueType != 0;
    return data(handle, channel, first, valueIndex, count, buffer, seconds, ms, wide);
  };
  // The long read is the same lambda, so both entry points pick the width from valueType, not from
  // which function is called.
  s.DllSorrelGetLongData = s.DllSorrelGetShortData;
  // Alarm reads are not counted in dataReads and ignore failDataFrom and timesRefused; only the
  // handle and the channel and sample ranges can refuse them.
  s.DllSorrelGetAlarmData = [f](std::uint32_t handle, std::int32_t channel, std::int32_t first, std::int32_t count,
                                std::uint8_t* bits) {
    if (handle != FakeSorrelFile::kHandle) return std::int32_t{SORREL_STATUS_NO_FILE};
    if (!inRange(channel, f->channels) || first < 0 || count < 0 ||
        first + count > static_cast<std::int32_t>(f->sampleSeconds.size())) {
      return std::int32_t{SORREL_STATUS_NOT_FOUND};
    }
    const auto& bytes = f->channels[static_cast<std::size_t>(channel)].alarmBytes;
    for (std::int32_t k = 0; k < count; ++k) {
      const auto at = static_cast<std::size_t>(first + k);
      // Samples past the end of alarmBytes read as 0, so a channel with no alarm bytes reports no
      // alarm bits.
      bits[k] = at < bytes.size() ? bytes[at] : 0;
    }
    return std::int32_t{SORREL_STATUS_OK};
  };
  // The calendar split is the shared putCalendarSplit. In the time-text test it splits k20090615
  // into 15.06.2009 08:30:05.
  s.DllSorreltoDateTime = putCalendarSplit;

  return s;
}

}  // namespace qm::bindings::test
