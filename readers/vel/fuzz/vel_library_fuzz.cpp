#include "readers/vel/fuzz/vel_library_fuzz.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "readers/vel/fuzz/vel_call_outputs.h"
#include "readers/vel/fuzz/vel_handle_reads.h"
#include "readers/vel/fuzz/vel_library_queries.h"
#include "readers/vel/include/DllVelCommon.h"
#include "testsupport/fuzz_check.h"

namespace qm::readers::vel::fuzz {
namespace {

constexpr std::int32_t kRecordsCompared = 16;

using Bytes = std::vector<std::uint8_t>;

bool oneOf(std::int32_t value, std::initializer_list<std::int32_t> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// The test: a status by the first check that fails, the type written once
// the kind byte has passed.
std::int32_t testImage(VelLibrary& library, const VelLayout& layout, const MemorySource& source) {
  CallOutputs o;
  std::int16_t* type = o.value<std::int16_t>();
  const std::int32_t status = library.isImage(source, type);
  QM_FUZZ_CHECK(
      oneOf(status, {VEL_STATUS_OK, VEL_STATUS_NOT_THIS_FORMAT, VEL_STATUS_SHORT_HEADER, VEL_STATUS_UNSUPPORTED,
                     VEL_STATUS_NO_CHANNELS, VEL_STATUS_NO_RECORDS, VEL_STATUS_YEAR_REFUSED}));
  QM_FUZZ_CHECK((status == VEL_STATUS_SHORT_HEADER) == (source.size() < layout.headerSize));
  if (oneOf(status, {VEL_STATUS_OK, VEL_STATUS_NO_CHANNELS, VEL_STATUS_NO_RECORDS})) {
    QM_FUZZ_CHECK(*type == layout.eventType || *type == layout.displayType);
  } else {
    QM_FUZZ_CHECK(o.untouched());
  }
  QM_FUZZ_CHECK(library.isImage(source, nullptr) == status);
  return status;
}

// The connection query on the bytes: the test's checks (the extended
// library's for every format byte), outputs written only on success.
void connectImage(VelLibrary& library, const VelLayout& layout, const MemorySource& source, const Bytes& bytes,
                  std::int32_t tested) {
  CallOutputs o;
  const auto i = [&] { return o.value<std::int32_t>(); };
  const ConnectOutputs out{o.text(VEL_SERIAL_SIZE), i(), i(), i(), i(), i(), i(), i(), i(), i(), i()};
  const std::int32_t status = library.connectInfoOfImage(source, out);
  if (tested == VEL_STATUS_SHORT_HEADER) {
    QM_FUZZ_CHECK(status == VEL_STATUS_NOT_THIS_FORMAT);
  } else if (tested != VEL_STATUS_NOT_THIS_FORMAT || !layout.hasDirectory) {
    QM_FUZZ_CHECK(status == tested);
  }
  if (status != VEL_STATUS_OK) {
    QM_FUZZ_CHECK(o.untouched());
    return;
  }
  QM_FUZZ_CHECK(o.textsPadded());
  // The extended library reports its own files with the standard codes and
  // the other layout's with its own.
  const bool own = std::find(layout.testFormatBytes.begin(), layout.testFormatBytes.end(), bytes[at::kFormatByte]) !=
                   layout.testFormatBytes.end();
  const bool display = bytes[at::kKind] == kDisplayKind;
  const std::int16_t event = own ? kStandardEventType : layout.eventType;
  const std::int16_t shown = own ? kStandardDisplayType : layout.displayType;
  QM_FUZZ_CHECK(*out.type == (display ? shown : event));
}

std::int32_t openImage(VelLibrary& library, const Bytes& bytes, std::uint32_t& handle) {
  handle = 0xA5A5A5A5;
  const std::int32_t status = library.openImage(std::make_unique<MemorySource>(bytes), &handle);
  QM_FUZZ_CHECK(status == VEL_STATUS_OK || status == VEL_STATUS_NOT_THIS_FORMAT);
  // A refused open writes handle 0.
  QM_FUZZ_CHECK((status == VEL_STATUS_OK) == (handle != 0));
  QM_FUZZ_CHECK(library.openImage(std::make_unique<MemorySource>(bytes), nullptr) == status);
  return status;
}

// An event file's channel query and a display file's minimum column read
// the same values, whichever kind the file is. An event file's maximum
// column reads the value behind the channel's, up to the same record, or
// nothing when that lies outside the record.
void compareKinds(VelLibrary& library, std::uint32_t handle, bool display) {
  std::int32_t records = 0, isMath = 0;
  QM_FUZZ_CHECK(library.info(handle, {.records = &records}) == VEL_STATUS_OK);
  QM_FUZZ_CHECK(library.channelInfo(handle, 0, {.isMath = &isMath}) == VEL_STATUS_OK);
  const std::int32_t n = std::min(records, kRecordsCompared);
  const std::size_t bytes = static_cast<std::size_t>(n) * (isMath ? 4 : 2);
  std::vector<std::uint8_t> ofKind(bytes), ofOther(bytes);
  std::int32_t seconds = 0, eighths = 0, countOfKind = -1, countOfOther = -1;
  const std::int32_t statusOfKind =
      library.data(handle, display, 0, 0, n, &seconds, &eighths, ofKind.data(), &countOfKind);
  const std::int32_t statusOfOther =
      library.data(handle, !display, 0, 0, n, &seconds, &eighths, ofOther.data(), &countOfOther);
  QM_FUZZ_CHECK(statusOfKind == statusOfOther && countOfKind == countOfOther);
  QM_FUZZ_CHECK(ofKind == ofOther);
  if (display) return;
  std::vector<std::uint8_t> behind(bytes);
  std::int32_t countBehind = -1;
  const std::int32_t statusBehind =
      library.data(handle, true, 1, 0, n, &seconds, &eighths, behind.data(), &countBehind);
  QM_FUZZ_CHECK((statusBehind == statusOfKind && countBehind == countOfKind) ||
                (statusBehind == VEL_STATUS_OK && countBehind == 0));
}

}  // namespace

void fuzzLibrary(VelLibrary& library, const VelLayout& layout, std::span<const std::uint8_t> input) {
  const Bytes bytes(input.begin(), input.end());
  const MemorySource source(bytes);
  const std::int32_t tested = testImage(library, layout, source);
  connectImage(library, layout, source, bytes, tested);

  std::uint32_t handle = 0;
  const std::int32_t opened = openImage(library, bytes, handle);
  if (opened == VEL_STATUS_OK) {
    QM_FUZZ_CHECK(tested == VEL_STATUS_OK);
    const bool display = bytes[at::kKind] == kDisplayKind;
    LibraryQueries queries(library, layout, display);
    readOpenFile(queries, handle, {display, layout.hasDirectory, std::nullopt});
    compareKinds(library, handle, display);
    QM_FUZZ_CHECK(library.close(handle) == VEL_STATUS_OK);
    readWithDeadHandle(queries, handle);
  }
  LibraryQueries none(library, layout, false);
  readWithDeadHandle(none, 0);
}

}  // namespace qm::readers::vel::fuzz
