/*
 * Carries out the exported Vel queries on top of VelFile, the handle table and the text helpers.
 * Every public method runs its body inside guardedExport, whose first argument is the status given
 * back if the body throws, so callers only ever see a status code. Path queries open a FileSource
 * and pass it to the matching image query. Handle queries go through withFile, which looks the
 * handle up in files_ and answers VEL_STATUS_NO_FILE for an unknown one. A file can be queried
 * only between a successful open or openImage, which registers it in files_, and close. Outputs
 * are written through put, which skips null pointers, so a caller can ask for any subset.
 */
#include "readers/vel/vel_library.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "readers/common/constant_tables.h"
#include "readers/common/reader_export.h"
#include "readers/common/recorder_time.h"
#include "readers/vel/include/DllVelCommon.h"

namespace qm::readers::vel {
namespace {

// Eighths per second in the seconds-plus-eighths times the library hands out.
constexpr std::int32_t kEighthsPerSecond = 8;

// Seconds of Vel's second-interval unit, which counts from 1 (minute).
constexpr std::int32_t kSecondIntervalUnits[] = {60, 3600, 86400, 604800};

// Writes one optional output. A null pointer is skipped; otherwise the value is converted to the
// output's type with static_cast, which narrows without a check for the 16-bit outputs.
template <typename T, typename V>
void put(T* out, V value) {
  if (out) *out = static_cast<T>(value);
}

// Splits a VelTime into its seconds and eighths outputs, and either output may be null on its own.
void putTime(std::int32_t* seconds, std::int32_t* eighths, VelTime time) {
  put(seconds, time.seconds);
  put(eighths, time.eighths);
}

// Turns a count and a one-based unit into seconds through kSecondIntervalUnits. For example, count
// 5 with unit 2 gives 5 x 3600 = 18000. A unit of 0, or one past the table's end, gives 0 instead
// of indexing outside the table.
std::int32_t secondInterval(std::int8_t count, std::uint8_t unit) {
  if (unit < 1 || unit > std::size(kSecondIntervalUnits)) return 0;
  return count * kSecondIntervalUnits[unit - 1];
}

// A generated name: the prefix and number + 1 with at least two digits.
std::string numbered(const char* prefix, std::int64_t number) {
  char text[32];
  // With %02lld a number of 0 gives "CH01" and 99 gives "CH100"; snprintf cuts the text at the
  // 32-byte buffer and keeps it terminated.
  std::snprintf(text, sizeof text, "%s%02lld", prefix, static_cast<long long>(number + 1));
  return text;
}

// Passes through only the stored codes 1 and kLogScaleType; any other stored value, such as 2, is
// reported as 0.
std::int32_t scaleTypeCode(std::uint8_t stored) { return stored == 1 || stored == kLogScaleType ? stored : 0; }

// Linear search, used to tell whether a header's format byte belongs to the layout's test set.
bool contains(std::span<const std::uint8_t> bytes, std::uint8_t b) {
  return std::find(bytes.begin(), bytes.end(), b) != bytes.end();
}

// The header image of a source, or nothing when it is shorter than the layout's header.
std::optional<std::vector<std::uint8_t>> headerImage(const ByteSource& source, const VelLayout& layout) {
  // The buffer is sized to the layout's header before the read, so a source with fewer bytes makes
  // the read at offset 0 fail and gives nothing.
  std::vector<std::uint8_t> bytes(layout.headerSize);
  if (!source.read(0, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

// Shared entry of all handle queries. The query gets a const reference to the open file. An
// unknown handle answers VEL_STATUS_NO_FILE without calling the query, and a throwing query
// answers VEL_STATUS_READ_ERROR.
template <typename Query>
std::int32_t VelLibrary::withFile(std::uint32_t handle, Query query) {
  return guardedExport(std::int32_t{VEL_STATUS_READ_ERROR}, [&]() -> std::int32_t {
    const VelFile* file = files_.get(handle);
    if (!file) return VEL_STATUS_NO_FILE;
    return query(*file);
  });
}

// A null path, or a file that cannot be opened, answers VEL_STATUS_CANNOT_OPEN; otherwise the
// status and the type come from isImage.
std::int32_t VelLibrary::isFile(const char* path, std::int16_t* type) {
  return guardedExport(std::int32_t{VEL_STATUS_NOT_THIS_FORMAT}, [&]() -> std::int32_t {
    const auto source = path ? FileSource::open(path) : nullptr;
    if (!source) return VEL_STATUS_CANNOT_OPEN;
    return isImage(*source, type);
  });
}

// Checks the header against the layout's test format bytes. A header shorter than the layout's
// answers VEL_STATUS_SHORT_HEADER and writes no type. openImage calls this with a null type, only
// for the status.
std::int32_t VelLibrary::isImage(const ByteSource& source, std::int16_t* type) {
  return guardedExport(std::int32_t{VEL_STATUS_NOT_THIS_FORMAT}, [&]() -> std::int32_t {
    const auto header = headerImage(source, layout_);
    if (!header) return VEL_STATUS_SHORT_HEADER;
    const ByteView view(*header, Endian::Big);
    const Acceptance accepted = acceptHeader(view, layout_.testFormatBytes);
    // The type is known, and written, as soon as the kind byte has passed.
    if (accepted.kindPassed) {
      // A display kind byte gives the layout's display type code; any other kind byte gives the
      // event type code.
      put(type, view.u8(at::kKind) == kDisplayKind ? layout_.displayType : layout_.eventType);
    }
    return accepted.status;
  });
}

// For a path that cannot be opened the status is VEL_STATUS_CANNOT_OPEN and every output stays
// untouched.
std::int32_t VelLibrary::connectInfo(const char* path, const ConnectOutputs& out) {
  return guardedExport(std::int32_t{VEL_STATUS_NOT_THIS_FORMAT}, [&]() -> std::int32_t {
    const auto source = path ? FileSource::open(path) : nullptr;
    if (!source) return VEL_STATUS_CANNOT_OPEN;
    return connectInfoOfImage(*source, out);
  });
}

// Accepts headers by the layout's connect format bytes, not the test bytes that isImage and
// openImage use. A short header answers VEL_STATUS_NOT_THIS_FORMAT rather than
// VEL_STATUS_SHORT_HEADER. Outputs are written only when the header is accepted.
std::int32_t VelLibrary::connectInfoOfImage(const ByteSource& source, const ConnectOutputs& out) {
  return guardedExport(std::int32_t{VEL_STATUS_NOT_THIS_FORMAT}, [&]() -> std::int32_t {
    const auto header = headerImage(source, layout_);
    if (!header) return VEL_STATUS_NOT_THIS_FORMAT;
    const ByteView view(*header, Endian::Big);
    const Acceptance accepted = acceptHeader(view, layout_.connectFormatBytes);
    if (accepted.status != VEL_STATUS_OK) return accepted.status;
    const VelHeader h = decodeHeader(view, layout_);
    ConnectValues values = connectValues(h, profile_);
    // The extended library reads standard files with its own layout and
    // reports them with its own type codes, its own files with the
    // standard codes.
    if (!contains(layout_.testFormatBytes, h.formatByte)) {
      // A format byte outside testFormatBytes gets the layout's display or event code, chosen by
      // the decoded header; a byte inside keeps the type that connectValues gave.
      values.type = h.display() ? layout_.displayType : layout_.eventType;
    }
    writeConnect(values, out);
    return VEL_STATUS_OK;
  });
}

// Writes every connection output from decoded values and is shared by connectInfoOfImage and
// connectInfoOfHandle. The serial goes out as plain text in a VEL_SERIAL_SIZE buffer; the rest
// goes through put, so null outputs are skipped.
void VelLibrary::writeConnect(const ConnectValues& v, const ConnectOutputs& out) {
  VelTexts::plain(out.serial, VEL_SERIAL_SIZE, v.serial);
  put(out.wrapCount, v.wrapCount);
  put(out.word64, v.word64);
  putTime(out.firstSeconds, out.firstEighths, v.first);
  putTime(out.lastSeconds, out.lastEighths, v.last);
  put(out.type, v.type);
  put(out.timeChange, v.timeChange);
  put(out.startCondition, v.startCondition);
  put(out.divideCondition, v.divideCondition);
}

// The handle output is set to kNoHandle first, so a failed open leaves it defined. Unlike isFile,
// a null path or an unopenable file answers VEL_STATUS_NOT_THIS_FORMAT here.
std::int32_t VelLibrary::open(const char* path, std::uint32_t* handle) {
  return guardedExport(std::int32_t{VEL_STATUS_NOT_THIS_FORMAT}, [&]() -> std::int32_t {
    put(handle, HandleTable<VelFile>::kNoHandle);
    auto source = path ? FileSource::open(path) : nullptr;
    if (!source) return VEL_STATUS_NOT_THIS_FORMAT;
    return openImage(std::move(source), handle);
  });
}

// Resets the handle, checks the header through isImage, decodes fully with VelFile::open and
// registers the file in files_, in that order. Every failure, a full handle table included,
// answers VEL_STATUS_NOT_THIS_FORMAT and leaves the handle at kNoHandle.
std::int32_t VelLibrary::openImage(std::unique_ptr<ByteSource> source, std::uint32_t* handle) {
  return guardedExport(std::int32_t{VEL_STATUS_NOT_THIS_FORMAT}, [&]() -> std::int32_t {
    put(handle, HandleTable<VelFile>::kNoHandle);
    if (isImage(*source, nullptr) != VEL_STATUS_OK) return VEL_STATUS_NOT_THIS_FORMAT;
    auto file = std::make_unique<VelFile>();
    if (file->open(std::move(source), layout_, profile_) != VEL_STATUS_OK) return VEL_STATUS_NOT_THIS_FORMAT;
    // Without a handle output the file is only checked.
    if (!handle) return VEL_STATUS_OK;
    // kNoHandle from add means the file could not be registered.
    const std::uint32_t added = files_.add(std::move(file));
    if (added == HandleTable<VelFile>::kNoHandle) return VEL_STATUS_NOT_THIS_FORMAT;
    *handle = added;
    return VEL_STATUS_OK;
  });
}

// Removes the handle's entry from files_. An unknown or already closed handle still answers
// VEL_STATUS_OK, as does the fallback.
std::int32_t VelLibrary::close(std::uint32_t handle) {
  return guardedExport(std::int32_t{VEL_STATUS_OK}, [&]() -> std::int32_t {
    files_.take(handle);
    return VEL_STATUS_OK;
  });
}

// Decodes connection values from the open file's header. Unlike connectInfoOfImage, this writes
// the type from connectValues without the format-byte override.
std::int32_t VelLibrary::connectInfoOfHandle(std::uint32_t handle, const ConnectOutputs& out) {
  return withFile(handle, [&](const VelFile& file) {
    writeConnect(connectValues(file.header(), profile_), out);
    return VEL_STATUS_OK;
  });
}

// Fills the general file outputs. out.one and out.four always get the fixed values 1 and 4.
// out.externalChannels is written only when the layout has a directory; otherwise the caller's
// value is left as it was.
std::int32_t VelLibrary::info(std::uint32_t handle, const InfoOutputs& out) {
  return withFile(handle, [&](const VelFile& file) {
    const VelHeader& h = file.header();
    put(out.measuringChannels, file.measuringChannels());
    put(out.mathChannels, file.mathChannels());
    put(out.records, h.recordsKept);
    put(out.one, 1);
    // The interval is held in eighths, so 20 eighths go out as 2 seconds and 4 eighths.
    put(out.intervalSeconds, file.intervalEighths() / kEighthsPerSecond);
    put(out.intervalEighths, file.intervalEighths() % kEighthsPerSecond);
    put(out.triggerPosition, h.triggerPosition);
    putTime(out.triggerSeconds, out.triggerEighths, file.triggerTime());
    put(out.alarmsPresent, file.alarmTable().present() ? 1 : 0);
    put(out.four, 4);
    put(out.messageCount, file.messageCount());
    VelTexts::plain(out.model, VEL_MODEL_SIZE, modelName(h.model));
    put(out.crcStatus, file.crcStatus());
    put(out.alarmCount, file.alarmCount());
    if (layout_.hasDirectory) put(out.externalChannels, file.externalChannels());
    return VEL_STATUS_OK;
  });
}

// Fills the header words, the batch block and the header flags. Without a batch block, startedBy
// and stoppedBy become -1, and the text outputs are still written, converted from the zero-filled
// fields of a default VelBatch.
std::int32_t VelLibrary::info2(std::uint32_t handle, const Info2Outputs& out) {
  return withFile(handle, [&](const VelFile& file) {
    const VelHeader& h = file.header();
    VelTexts::plain(out.serial, VEL_SERIAL_SIZE, h.serial);
    put(out.word60, h.word60);
    put(out.word64, h.word64);
    put(out.totalWritten, h.totalWritten);
    put(out.word10, h.word10);
    texts_.converted(out.fileMessage, VEL_FILE_MESSAGE_SIZE, h.fileMessage);
    put(out.timeChange, h.timeChange);
    put(out.startCondition, h.startCondition);
    put(out.divideCondition, h.divideCondition);

    const auto& batch = file.batch();
    put(out.batchPresent, batch ? 1 : 0);
    put(out.startedBy, batch ? batch->startedBy : -1);
    put(out.stoppedBy, batch ? batch->stoppedBy : -1);
    // Each text output is converted from this default VelBatch when the block or its texts are
    // absent, so no text output is left unwritten.
    const VelBatch none;
    texts_.converted(out.startUser, VEL_USER_SIZE, (batch ? *batch : none).startUser);
    texts_.converted(out.stopUser, VEL_USER_SIZE, (batch ? *batch : none).stopUser);
    // Without the batch-texts flag the rest reads as for an absent block.
    const bool texts = batch && batch->texts;
    const VelBatch& b = texts ? *batch : none;
    put(out.batchTextsPresent, texts ? 1 : 0);
    texts_.converted(out.application, VEL_BATCH_TEXT_SIZE, b.application);
    texts_.converted(out.supervisor, VEL_BATCH_TEXT_SIZE, b.supervisor);
    texts_.converted(out.manager, VEL_BATCH_TEXT_SIZE, b.manager);
    texts_.converted(out.batchName, VEL_BATCH_TEXT_SIZE, b.name);
    // batchNumber is a 16-bit output, and it is -1 when there are no batch texts.
    put(out.batchNumber, texts ? b.number : -1);
    texts_.converted(out.commentUser, VEL_USER_SIZE, b.commentUser);
    // A comment time is valid only with its month and day.
    const bool commentTime = texts && b.commentTime[kCalMonth] != 0 && b.commentTime[kCalDay] != 0;
    putTime(out.commentSeconds, out.commentEighths,
            commentTime ? stampTime(b.commentTime, profile_) : VelTime{0, 0});
    texts_.converted(out.comment1, VEL_COMMENT_SIZE, b.comments[0]);
    texts_.converted(out.comment2, VEL_COMMENT_SIZE, b.comments[1]);
    texts_.converted(out.comment3, VEL_COMMENT_SIZE, b.comments[2]);

    // The flag is inverted: a stored tag switch of 0 means tags are used and gives 1; any other
    // value gives 0.
    put(out.tagsUsed, h.tagSwitch == 0 ? 1 : 0);
    // Only handed codes 1 and 2 pass through; any other stored value is reported as 0.
    put(out.handedCode, h.handedCode == 1 || h.handedCode == 2 ? h.handedCode : 0);
    // Reported in seconds, so a count of 2 with unit 1 gives 120, and an unknown unit gives 0.
    put(out.secondInterval, secondInterval(h.secondIntervalCount, h.secondIntervalUnit));
    put(out.zero, 0);
    return VEL_STATUS_OK;
  });
}

// Serves both channel queries. The first query leaves the scale, colour and log outputs null in
// ChannelOutputs, so put skips them. A channel index the file does not know answers
// VEL_STATUS_OUT_OF_RANGE with nothing written.
std::int32_t VelLibrary::channelInfo(std::uint32_t handle, std::int32_t index, const ChannelOutputs& out) {
  return withFile(handle, [&](const VelFile& file) {
    const VelChannel* c = file.channel(index);
    if (!c) return VEL_STATUS_OUT_OF_RANGE;
    put(out.isMath, c->isMath() ? 1 : 0);
    put(out.isMath2, c->isMath() ? 1 : 0);
    // The name comes from the channel's stored number, not its index, so number 0 gives "CH01".
    VelTexts::plain(out.name, VEL_CHANNEL_NAME_SIZE, numbered("CH", c->number));
    // Tags are handed out only when the header's tag switch is 0, which matches tagsUsed in info2;
    // otherwise the tag is an empty text.
    if (file.header().tagSwitch == 0) {
      texts_.converted(out.tag, VEL_TAG_SIZE, c->tag);
    } else {
      VelTexts::plain(out.tag, VEL_TAG_SIZE, "");
    }
    VelTexts::plain(out.spare, VEL_SPARE_SIZE, "");
    texts_.converted(out.unit, VEL_UNIT_SIZE, c->unit);
    put(out.decimals, c->decimals);
    if (c->logarithmic()) {
      // A logarithmic channel's ends are handed out as stored.
      put(out.scaleLow, static_cast<double>(c->scaleLow));
      put(out.scaleHigh, static_cast<double>(c->scaleHigh));
      put(out.logScale, 1);
      put(out.logLow, c->logLow);
      put(out.logHigh, c->logHigh);
    } else {
      // Linear channel ends are stored as integers and multiplied by scaleFactor of the channel's
      // decimals.
      put(out.scaleLow, c->scaleLow * scaleFactor(c->decimals));
      put(out.scaleHigh, c->scaleHigh * scaleFactor(c->decimals));
      put(out.logScale, 0);
      put(out.logLow, 0);
      put(out.logHigh, 0);
    }
    put(out.colour, colourValue(c->colour));
    put(out.scaleType, scaleTypeCode(c->scaleType));
    return VEL_STATUS_OK;
  });
}

// Checks the channel index first, then reports the first alarm types per level. types must hold
// kAlarmLevels ints and values must hold kAlarmLevels doubles. Without an alarm table both are
// left untouched, and only hasAlarms and zero are written.
std::int32_t VelLibrary::channelAlarmInfo(std::uint32_t handle, std::int32_t channel, std::int32_t* hasAlarms,
                                          std::int32_t* types, std::int32_t* zero, double* values) {
  return withFile(handle, [&](const VelFile& file) {
    if (!file.channel(channel)) return VEL_STATUS_OUT_OF_RANGE;
    put(zero, 0);
    if (!file.alarmTable().present()) {
      put(hasAlarms, 0);
      return VEL_STATUS_OK;
    }
    std::array<std::int32_t, kAlarmLevels> first{};
    // hasAlarms follows the result of firstTypes, and the filled array is copied out whether that
    // result is true or false.
    put(hasAlarms, file.alarmTable().firstTypes(channel, first) ? 1 : 0);
    if (types) std::copy(first.begin(), first.end(), types);
    // The file keeps no alarm set points.
    if (values) std::fill(values, values + kAlarmLevels, 0.0);
    return VEL_STATUS_OK;
  });
}

// Only block 0 exists. It starts at index 0, its first time is that of record 0, and its record
// count is the number of records kept.
std::int32_t VelLibrary::blockInfo(std::uint32_t handle, std::int32_t block, std::int32_t* firstSeconds,
                                   std::int32_t* firstEighths, std::int32_t* startIndex, std::int32_t* blockSize,
                                   std::int32_t* records) {
  return withFile(handle, [&](const VelFile& file) {
    if (block != 0) return VEL_STATUS_OUT_OF_RANGE;  // the ring is the only block
    putTime(firstSeconds, firstEighths, file.clock().record(0));
    put(startIndex, 0);
    put(blockSize, file.header().blockSize);
    put(records, file.recordsKept());
    return VEL_STATUS_OK;
  });
}

// Reads one value column into values. The time of record 0 and a countRead of 0 are written before
// any check, so both are defined even when nothing is read.
std::int32_t VelLibrary::data(std::uint32_t handle, bool display, std::int32_t column, std::int32_t start,
                              std::int32_t count, std::int32_t* firstSeconds, std::int32_t* firstEighths,
                              void* values, std::int32_t* countRead) {
  return withFile(handle, [&](const VelFile& file) {
    putTime(firstSeconds, firstEighths, file.clock().record(0));
    put(countRead, 0);
    // For a display file the low bit picks the minimum (0) or the maximum (1) and the rest picks
    // the channel, so column 5 reads the maximum of channel index 2. An event file always reads
    // value 0 of channel index column.
    const int value = display ? column % 2 : 0;
    const std::int32_t index = display ? column / 2 : column;
    // A negative column is turned away before the lookup, because C++ division would map column -1
    // to index 0 with value -1.
    const VelChannel* c = column < 0 ? nullptr : file.channel(index);
    // Nothing to read answers with no values, not with an error.
    if (!c || start < 0 || count <= 0 || static_cast<std::uint32_t>(start) >= file.recordsKept() ||
        !file.valueInRecord(*c, value)) {
      return VEL_STATUS_OK;
    }
    // The run stops at the newest record.
    const std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(file.recordsKept()) - start);
    const ColumnRead read = file.column(index, value, start, n, values);
    put(countRead, read.values);
    // A short read still reports in countRead the values that arrived, but answers
    // VEL_STATUS_READ_ERROR.
    return read.complete ? VEL_STATUS_OK : VEL_STATUS_READ_ERROR;
  });
}

// Uses the same range rules and clamping as data. countRead reports the clamped count even when
// bits is null and nothing is copied.
std::int32_t VelLibrary::alarmBits(std::uint32_t handle, std::int32_t channel, std::int32_t start,
                                   std::int32_t count, std::uint8_t* bits, std::int32_t* countRead) {
  return withFile(handle, [&](const VelFile& file) {
    put(countRead, 0);
    if (!file.channel(channel) || start < 0 || count <= 0 ||
        static_cast<std::uint32_t>(start) >= file.recordsKept()) {
      return VEL_STATUS_OK;
    }
    const std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(file.recordsKept()) - start);
    if (bits) file.alarmTable().bits(channel, start, n, bits);
    put(countRead, n);
    return VEL_STATUS_OK;
  });
}

std::int32_t VelLibrary::time(std::uint32_t handle, std::int32_t index, std::int32_t* seconds,
                              std::int32_t* eighths) {
  return withFile(handle, [&](const VelFile& file) {
    // Unlike data and times, an index outside the kept records is an error,
    // VEL_STATUS_OUT_OF_RANGE.
    if (index < 0 || static_cast<std::uint32_t>(index) >= file.recordsKept()) return VEL_STATUS_OUT_OF_RANGE;
    putTime(seconds, eighths, file.clock().record(index));
    return VEL_STATUS_OK;
  });
}

// A negative start answers OK with countRead 0. The start is checked against the records kept
// before the count is checked, so start 500 of 100 records with count 0 still answers
// VEL_STATUS_OUT_OF_RANGE. seconds and eighths each get n entries when given.
std::int32_t VelLibrary::times(std::uint32_t handle, std::int32_t start, std::int32_t count, std::int32_t* seconds,
                               std::int32_t* eighths, std::int32_t* countRead) {
  return withFile(handle, [&](const VelFile& file) {
    put(countRead, 0);
    if (start < 0) return VEL_STATUS_OK;
    if (static_cast<std::uint32_t>(start) >= file.recordsKept()) return VEL_STATUS_OUT_OF_RANGE;
    if (count <= 0) return VEL_STATUS_OK;
    const std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(file.recordsKept()) - start);
    for (std::int64_t i = 0; i < n; ++i) {
      const VelTime t = file.clock().record(start + i);
      if (seconds) seconds[i] = t.seconds;
      if (eighths) eighths[i] = t.eighths;
    }
    put(countRead, n);
    return VEL_STATUS_OK;
  });
}

// The message's absolute record number goes out as an index through recordIndex, and its stamp
// goes out as seconds and eighths through stampTime under the text profile.
std::int32_t VelLibrary::messageInfo(std::uint32_t handle, std::int32_t index, const MessageOutputs& out) {
  return withFile(handle, [&](const VelFile& file) {
    const auto m = file.message(index);
    if (!m) return VEL_STATUS_OUT_OF_RANGE;
    put(out.recordIndex, file.recordIndex(m->record));
    putTime(out.seconds, out.eighths, stampTime(m->time, profile_));
    texts_.converted(out.text, VEL_MESSAGE_TEXT_SIZE, m->text);
    put(out.number, m->number);
    put(out.entryKind, m->entryKind);
    texts_.converted(out.user, VEL_USER_SIZE, m->user);
    return VEL_STATUS_OK;
  });
}

// The file is not read, but the handle must still be open. The group count comes from the layout,
// and places per group are fixed at kPlacesPerGroup.
std::int32_t VelLibrary::groupNum(std::uint32_t handle, std::int32_t* groups, std::int32_t* channelsPerGroup) {
  return withFile(handle, [&](const VelFile&) {
    put(groups, layout_.groups);
    put(channelsPerGroup, kPlacesPerGroup);
    return VEL_STATUS_OK;
  });
}

// An in-use group gives its stored name and used places. Any other index, a negative one included,
// gives a generated name, such as "Group03" for group 2, and 0 channels, still with VEL_STATUS_OK.
std::int32_t VelLibrary::groupInfo(std::uint32_t handle, std::int32_t group, char* name,
                                   std::int32_t* channelCount) {
  return withFile(handle, [&](const VelFile& file) {
    const auto& groups = file.groups();
    if (group >= 0 && static_cast<std::size_t>(group) < groups.size() && groups[group].inUse) {
      texts_.converted(name, VEL_GROUP_NAME_SIZE, groups[group].name);
      put(channelCount, groups[group].usedPlaces());
    } else {
      VelTexts::plain(name, VEL_GROUP_NAME_SIZE, numbered("Group", group));
      put(channelCount, 0);
    }
    return VEL_STATUS_OK;
  });
}

std::int32_t VelLibrary::groupPlaceInfo(std::uint32_t handle, std::int32_t group, std::int32_t place,
                                        const GroupPlaceOutputs& out) {
  return withFile(handle, [&](const VelFile& file) {
    const auto& groups = file.groups();
    // A place counts only inside an in-use group and within kPlacesPerGroup; anything else is
    // treated like an empty place.
    const bool known = group >= 0 && static_cast<std::size_t>(group) < groups.size() && groups[group].inUse &&
                       place >= 0 && static_cast<std::size_t>(place) < kPlacesPerGroup;
    const std::int32_t number = known ? groups[group].places[place] : kEmptyPlace;
    const std::int32_t index = number == kEmptyPlace ? ChannelMap::kUnmapped : file.channelIndex(number);
    const VelChannel* c = file.channel(index);
    // When no channel is found, only out.channel is written, as -1, and the status is still OK.
    put(out.channel, c ? index : -1);
    if (!c) return VEL_STATUS_OK;
    const VelGroup& g = groups[group];
    put(out.one, 1);
    // Unlike channelInfo, the logarithmic ends here come from logScaleEnd of logLow and logHigh
    // instead of the stored scale ends.
    if (c->logarithmic()) {
      put(out.scaleLow, logScaleEnd(c->logLow));
      put(out.scaleHigh, logScaleEnd(c->logHigh));
      put(out.logScale, 1);
    } else {
      put(out.scaleLow, c->scaleLow * scaleFactor(c->decimals));
      put(out.scaleHigh, c->scaleHigh * scaleFactor(c->decimals));
      put(out.logScale, 0);
    }
    put(out.zoneLow, c->zoneLow);
    put(out.zoneHigh, c->zoneHigh);
    // Marks 0 and 1 come from the group's settings for this channel through groupMark.
    const MarkValue mark1 = groupMark(g, 0, *c);
    const MarkValue mark2 = groupMark(g, 1, *c);
    put(out.mark1Shown, mark1.shown ? 1 : 0);
    put(out.mark2Shown, mark2.shown ? 1 : 0);
    put(out.mark1Value, mark1.value);
    put(out.mark2Value, mark2.value);
    put(out.colour, colourValue(c->colour));
    put(out.displayFlag, c->displayFlag == 1 ? 1 : 0);
    return VEL_STATUS_OK;
  });
}

// Alarm records keep channel numbers and absolute record numbers, and both are mapped to indexes
// for the caller. A record number of 0 goes out as -1, while the stamp beside it is converted
// regardless.
std::int32_t VelLibrary::alarmInfo(std::uint32_t handle, std::int32_t index, const AlarmOutputs& out) {
  return withFile(handle, [&](const VelFile& file) {
    const auto a = file.alarm(index);
    if (!a) return VEL_STATUS_OUT_OF_RANGE;
    put(out.channel, file.channelIndex(a->channel));
    put(out.level, a->level);
    put(out.type, a->type);
    put(out.onIndex, a->onRecord == 0 ? -1 : file.recordIndex(a->onRecord));
    putTime(out.onSeconds, out.onEighths, stampTime(a->onTime, profile_));
    put(out.offIndex, a->offRecord == 0 ? -1 : file.recordIndex(a->offRecord));
    putTime(out.offSeconds, out.offEighths, stampTime(a->offTime, profile_));
    return VEL_STATUS_OK;
  });
}

}  // namespace qm::readers::vel
