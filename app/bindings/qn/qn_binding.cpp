/*
 * Reads QN data files record by record through the QN reader library. The constructor gives
 * BindingCore the open and close callbacks. Each procedure calls fileProcedure with its name, the
 * caller's handle, the path, a lambda that resets the output record and a body that reads through
 * the resulting ScopedReader. A body returns false on any status other than QN_STATUS_OK, so a
 * failed read leaves the record reset. Library text buffers are sized by fixed constants or by the
 * file's own lengths, and decoded through filtered().
 */
#include "app/bindings/qn/qn_binding.h"

#include <array>

#include "app/bindings/qn/qn_code_texts.h"
#include "app/bindings/qn/qn_header.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {

DllQNFileAccess::DllQNFileAccess(services::ProgramContext& context, QNFunctions functions, platform::CodePage codePage)
    : BindingCore(
          context, codePage,
          [this](const char* path, std::uint32_t& handle) { return functions_.DllQNOpenReadFile(path, &handle); },
          [this](std::uint32_t handle) { functions_.DllQNCloseReadFile(&handle); }),
      functions_(std::move(functions)) {}

// Asks the unit header only for the serial, a pair of 32-bit words, passing null for the other
// outputs. The library then turns the pair into text. Returns empty when the header cannot be
// read.
std::string DllQNFileAccess::serialText(std::uint32_t handle, std::int32_t unit) {
  std::array<std::uint32_t, 2> serial{};
  if (functions_.DllQNGetFileUnitHeader(handle, unit, nullptr, serial.data(), nullptr, nullptr) != QN_STATUS_OK) {
    return {};
  }
  LibraryText text(QN_SERIAL_TEXT_SIZE);
  functions_.DllQNSerialToString(serial.data(), text.blank());
  return filtered(text);
}

std::string DllQNFileAccess::commentText(std::uint32_t handle, std::uint32_t commentLength) {
  // Sized by the file's own comment length, so a longer comment than the
  // usual 128 bytes arrives whole.
  LibraryText comment(commentLength);
  if (functions_.DllQNGetFileComment(handle, static_cast<std::int32_t>(comment.size()), comment.blank()) !=
      QN_STATUS_OK) {
    return {};
  }
  return filtered(comment);
}

// Reads the name of one group. Returns empty when the library refuses the group index.
std::string DllQNFileAccess::groupNameText(std::uint32_t handle, std::int32_t group) {
  LibraryText name(QN_GROUP_NAME_SIZE);
  if (functions_.DllQNGetFileGroupName(handle, group, name.blank()) != QN_STATUS_OK) return {};
  return filtered(name);
}

// Fills one channel record. The six two-word pairs come back in order as origin, scale and range
// limits, each pair converted by qnDouble.
bool DllQNFileAccess::QNGetChDataInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                                      QNChannelInfo& channel) {
  return fileProcedure(
      "QNGetChDataInfo()", hFile, FileName, false, [&] { channel = {}; },
      [&](services::Trap& trap, const ScopedReader& file) {
        std::uint32_t kind = 0, number = 0, decimals = 0;
        LibraryText tag(QN_TAG_TEXT_SIZE), comment(QN_NAME_TEXT_SIZE), unit(QN_UNIT_TEXT_SIZE);
        std::array<std::array<std::uint32_t, 2>, 6> range{};
        const std::int32_t status = functions_.DllQNGetFileChannelInfo(
            file.handle(), Index, &kind, &number, tag.blank(), comment.blank(), unit.blank(), nullptr, nullptr, nullptr,
            &decimals, range[0].data(), range[1].data(), range[2].data(), range[3].data(), range[4].data(),
            range[5].data());
        if (status != QN_STATUS_OK) return false;
        trap.step(30);
        // The library numbers channels from 0, so channel 0 becomes 1 here.
        channel.number = static_cast<std::int16_t>(number + 1);
        channel.comment = filtered(comment);
        channel.tag = filtered(tag);
        channel.unit = filtered(unit);
        channel.kind = static_cast<std::int32_t>(kind);
        channel.decimals = static_cast<std::int32_t>(decimals);
        channel.originMin = qnDouble(range[0]);
        channel.originMax = qnDouble(range[1]);
        channel.scaleMin = qnDouble(range[2]);
        channel.scaleMax = qnDouble(range[3]);
        channel.rangeMin = qnDouble(range[4]);
        channel.rangeMax = qnDouble(range[5]);
        return true;
      });
}

// Reads the type and the on and off values of one alarm level. The type code becomes a long text
// and a short text.
bool DllQNFileAccess::QNGetAlarmInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Channel,
                                     std::int32_t Level, QNAlarmSetting& setting) {
  return fileProcedure(
      "QNGetAlarmInfo()", hFile, FileName, false, [&] { setting = {}; },
      [&](services::Trap&, const ScopedReader& file) {
        std::uint32_t type = 0;
        std::array<std::uint32_t, 2> on{}, off{};
        if (functions_.DllQNGetFileAlarmInfo(file.handle(), Channel, Level, &type, on.data(), off.data()) !=
            QN_STATUS_OK) {
          return false;
        }
        // Shown 1-based, so Channel 0 is reported as channel 1.
        setting.channel = Channel + 1;
        setting.typeText = qnAlarmTypeText(static_cast<std::int32_t>(type));
        setting.typeShort = qnAlarmTypeShort(static_cast<std::int32_t>(type));
        setting.onValue = qnDouble(on);
        setting.offValue = qnDouble(off);
        return true;
      });
}

// Reads one mark's kind, group, colour and text.
bool DllQNFileAccess::QNGetEventInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                                     QNMark& mark) {
  return fileProcedure(
      "QNGetEventInfo()", hFile, FileName, false, [&] { mark = {}; },
      [&](services::Trap&, const ScopedReader& file) {
        std::uint16_t kind = 0, group = 0;
        std::uint32_t colour = 0;
        std::array<std::uint32_t, 2> time{};
        LibraryText text(QN_MARK_TEXT_SIZE);
        if (functions_.DllQNGetFileMarkData(file.handle(), Index, &kind, &group, &colour, time.data(), text.blank()) !=
            QN_STATUS_OK) {
          return false;
        }
        mark.colour = static_cast<std::int32_t>(colour);
        // The unsigned kind is narrowed to 16 signed bits before the lookup. Kind 0x8000 thus
        // becomes -32768, which the table names "Trigger".
        mark.kindText = qnMarkKindText(static_cast<std::int16_t>(kind));
        mark.group = static_cast<std::int16_t>(group);
        mark.text = filtered(text);
        return true;
      });
}

}  // namespace qm::bindings
