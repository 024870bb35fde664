// SorrelGetFileElements: the target-name elements of a Sorrel file's header.

#include "app/bindings/core/file_info/name_elements.h"
#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

using services::TargetNameElements;

constexpr std::size_t kSerialWidth = 16;
constexpr std::size_t kFileMessageWidth = 50;
constexpr std::size_t kGroupNameWidth = 16;
constexpr std::size_t kBatchNameWidth = 32;
constexpr std::size_t kCommentTextWidth = 50;
constexpr std::int32_t kGroupElements = 36;  // ti_1 to ti_36

}  // namespace

bool DllSorrelFileAccess::SorrelGetFileElements(std::uint32_t hFile, const std::string& FileName) {
  TargetNameElements& elements = context_.targetNameElements;
  // Handed to fileProcedure as its reset action, for paths where readElements is never reached.
  const auto clear = [&] { services::sub_resetfileelements(elements); };
  return fileProcedure("SorrelGetFileElements()", hFile, FileName, false, clear,
                       [&](services::Trap&, const ScopedReader& file) {
                         if (readElements(file.handle())) return true;
                         // readElements writes elements as it goes, so a failure midway would
                         // leave a mix of this file's values and older ones; the reset empties
                         // them all again.
                         services::sub_resetfileelements(elements);
                         return false;
                       });
}

bool DllSorrelFileAccess::readElements(std::uint32_t handle) {
  TargetNameElements& elements = context_.targetNameElements;
  // Only the serial and the start seconds are needed here, so every other output pointer of the
  // connection info is null.
  LibraryText serial(SORREL_SERIAL_SIZE);
  std::int32_t startSeconds = 0;
  if (functions_.DllSorrelGetCnctInfo(handle, serial.blank(), nullptr, nullptr, &startSeconds, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr) != SORREL_STATUS_OK) {
    return false;
  }
  LibraryText model(SORREL_MODEL_SIZE), message(SORREL_FILE_MESSAGE_SIZE);
  if (functions_.DllSorrelGetCommonInfo(handle, model.blank(), nullptr, nullptr, nullptr, nullptr, message.blank(),
                                        nullptr, nullptr) != SORREL_STATUS_OK) {
    return false;
  }
  // The name-element set holds no blank: trimming is done by the filter.
  elements.ti_F = nameElement(message, kFileMessageWidth);
  elements.ti_S = nameElement(serial, kSerialWidth);

  std::int32_t groups = 0, slotsPerGroup = 0;
  if (functions_.DllSorrelGetGroupNumInfo(handle, &groups, &slotsPerGroup) != SORREL_STATUS_OK) return false;
  // Groups beyond kGroupElements are not read at all: a file with 40 groups fills ti_1 to ti_36
  // and skips the last four.
  for (std::int32_t g = 0; g < std::min(groups, kGroupElements); ++g) {
    LibraryText name(SORREL_GROUP_NAME_SIZE);
    std::int32_t channels = 0, number = 0, valid = 0;
    if (functions_.DllSorrelGetGroupInfo(handle, g, name.blank(), &channels, &number, &valid) != SORREL_STATUS_OK) {
      return false;
    }
    // An invalid group leaves its element untouched rather than writing an empty name.
    if (valid != 0) elements.*groupNameElement(g) = nameElement(name, kGroupNameWidth);
  }

  // The start seconds from the connection info are split into calendar fields by the Sorrel time
  // conversion.
  setStartTimeElements(elements, splitCalendar(functions_.DllSorreltoDateTime, startSeconds));

  std::int32_t startKind = 0, stopKind = 0, present = 0;
  LibraryText startUser(SORREL_USER_SIZE), stopUser(SORREL_USER_SIZE);
  if (functions_.DllSorrelGetBatchInfo(handle, &startKind, &stopKind, startUser.blank(), stopUser.blank(),
                                       &present) != SORREL_STATUS_OK) {
    return false;
  }
  // With no batch, the batch number elements are set to no number and the name and comments are
  // left alone; the read still counts as successful.
  if (present == 0) {
    setBatchNumberElements(elements, std::nullopt);
    return true;
  }
  LibraryText batchName(SORREL_BATCH_NAME_SIZE);
  std::int32_t number = 0, field66 = 0;
  if (functions_.DllSorrelGetBatchNames(handle, batchName.blank(), &number, &field66) != SORREL_STATUS_OK) {
    return false;
  }
  elements.ti_B = nameElement(batchName, kBatchNameWidth);
  setBatchNumberElements(elements, number);
  const auto& comments = kBatchCommentElements;
  // One library comment index for each element of kBatchCommentElements, in order. A failing
  // comment fails the whole read, and the comments already written stay until the caller resets.
  for (std::size_t c = 0; c < comments.size(); ++c) {
    LibraryText user(SORREL_USER_SIZE), text(SORREL_COMMENT_TEXT_SIZE);
    std::int32_t seconds = 0, ms = 0;
    if (functions_.DllSorrelGetBatchComment(handle, static_cast<std::int32_t>(c), &seconds, &ms, user.blank(),
                                            text.blank()) != SORREL_STATUS_OK) {
      return false;
    }
    // The text set keeps blanks and slashes; the engine makes the element
    // safe as a file name when it substitutes it.
    elements.*comments[c] = trimmedFiltered(text, kCommentTextWidth);
  }
  return true;
}

}  // namespace qm::bindings
