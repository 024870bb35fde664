// Fuzzes the data-image parser and the Lumo library: each input is an image,
// parsed from memory by both builds of the parser and asked every query on
// every table, then opened by path through the exports and read with every
// export. No input may crash, hang, read outside the image, write outside an
// output or answer with a status the interface does not have.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "readers/dataimage/data_image_parser.h"
#include "readers/dataimage/tests/data_image_query_walk.h"
#include "readers/lumo/include/DllLumoFileAccess.h"
#include "testsupport/fuzz_check.h"
#include "testsupport/memory_file.h"

namespace {

using namespace qm::readers::dataimage;
using qm::testsupport::indexProbes;

// Statuses a parse or open may give for arbitrary bytes. No-handle, cannot-open and cannot-read
// are excluded, so failing on the freshly written file counts as a finding.
bool openStatus(int s) {
  return s == LUMO_STATUS_OK || s == LUMO_STATUS_UNKNOWN_FILE || s == LUMO_STATUS_NO_RECORD ||
         s == LUMO_STATUS_NO_CHANNEL || s == LUMO_STATUS_BAD_YEAR;
}
// Block queries may only succeed or report an absent block or an index outside it.
bool blockStatus(int s) { return s == LUMO_STATUS_OK || s == LUMO_STATUS_NO_RECORD; }

constexpr std::int32_t kRun = 8;
// Sentinel placed in an output before a query; if the query fails, it must still be there.
constexpr std::int32_t kUntouched = 0x5A5A5A5A;

// A text output of exactly its published size, on the heap so that the
// sanitizer sees a byte written past it.
struct Text {
  explicit Text(std::size_t size) : bytes(size) {}
  // Lets a Text be passed wherever an export takes a char* output.
  operator char*() { return bytes.data(); }
  std::vector<char> bytes;
};

// Reads an open handle through the exports. The connect and basic information must always succeed,
// and the counts from the basic information size every later loop. The scratch arrays w, u and d
// are reused as outputs by every call, so their values matter only right after the call that wrote
// them.
void readThroughExports(std::uint32_t h) {
  std::int32_t w[40];
  std::uint32_t u[8];
  double d[4];
  Text serial(LUMO_SERIAL_SIZE), header(LUMO_HEADER_TEXT_SIZE), message(LUMO_MESSAGE_SIZE), model(LUMO_MODEL_SIZE),
      name(LUMO_CHANNEL_NAME_SIZE), tag(LUMO_TAG_SIZE), unit(LUMO_UNIT_SIZE), user(LUMO_USER_SIZE),
      user2(LUMO_USER_SIZE), text1(LUMO_BATCH_TEXT_SIZE), text2(LUMO_BATCH_TEXT_SIZE), text3(LUMO_BATCH_TEXT_SIZE),
      batchName(LUMO_BATCH_NAME_SIZE), comment(LUMO_COMMENT_SIZE), group(LUMO_GROUP_NAME_SIZE),
      loop1(LUMO_LOOP_TEXT_SIZE), loop2(LUMO_LOOP_TEXT_SIZE);
  // Filled by the basic information and used as the probe counts below.
  int32_t kept = 0, alarms = 0, messages = 0, events = 0, modes = 0, groups = 0, loops = 0;
  QM_FUZZ_CHECK(DllLumogetCnctInfo(h, serial, &u[0], &u[1], &u[2], &w[0], &u[3], &w[1], &w[2], &w[3], &w[4], &w[5]) ==
                LUMO_STATUS_OK);
  QM_FUZZ_CHECK(DllLumogetBasicInfo(h, serial, header, &w[0], &w[1], &kept, &u[0], &u[1], &u[2], &w[2], message, &w[3],
                                    &w[4], &w[5], &w[6], &u[3], &w[7], &w[8], &u[4], &w[9], &w[10], &alarms,
                                    &messages, &w[11], &w[12], &events, &modes, &groups, &w[13], &loops, &w[14],
                                    &u[5], &w[15], model, &w[16], &w[17], &w[18]) == LUMO_STATUS_OK);
  // Measuring, math, control and external channels.
  const std::int64_t channels = std::int64_t{w[0]} + w[1] + w[17] + w[18];
  QM_FUZZ_CHECK(blockStatus(DllLumogetBatchInfo(h, &w[0], user, &w[1], user2, &w[2], text1, text2, text3, batchName, &w[3],
                                                &w[4])));
  // One past the channel total, so the probes reach beyond the table.
  for (const auto& c : indexProbes(channels + 1)) {
    w[0] = kUntouched;
    const int s = DllLumogetChDataInfo2(h, c.index, &w[0], &w[1], name, tag, unit, &w[2], &d[0], &d[1], &u[0], &w[3],
                                        &w[4], &w[5], &w[6]);
    QM_FUZZ_CHECK(s == LUMO_STATUS_OK || s == LUMO_STATUS_NO_CHANNEL);
    // A failing status writes no output, so the first output must keep the sentinel.
    if (s != LUMO_STATUS_OK) QM_FUZZ_CHECK(w[0] == kUntouched);
    const int a = DllLumogetChAlarmInfo(h, c.index, &w[0], &w[1]);
    QM_FUZZ_CHECK(a == LUMO_STATUS_OK || a == LUMO_STATUS_NO_CHANNEL);
  }
  for (const auto& c : indexProbes(4)) {
    QM_FUZZ_CHECK(blockStatus(DllLumogetBatchComment(h, c.index, user, &u[0], &w[0], comment)));
  }
  // Probes indexes below count and requires a block status from each query.
  auto walk = [](std::int64_t count, auto&& ask) {
    for (const auto& i : indexProbes(count)) {
      QM_FUZZ_CHECK(blockStatus(ask(i.index)));
    }
  };
  walk(messages, [&](std::int32_t i) {
    return DllLumogetMessageInfo(h, i, &w[0], &u[0], &w[1], message, &w[2], &w[3], &w[4], user);
  });
  walk(alarms, [&](std::int32_t i) {
    return DllLumogetAlarmInfo(h, i, &w[0], &w[1], &w[2], &w[3], &u[0], &w[4], &w[5], &u[1], &w[6], &w[7], &w[8],
                               user, &w[9], &u[2], &w[10]);
  });
  walk(events, [&](std::int32_t i) {
    return DllLumogetTPVEventInfo(h, i, &w[0], &w[1], &w[2], &w[3], &w[4], &u[0], &w[5], &w[6], &u[1], &w[7]);
  });
  walk(modes, [&](std::int32_t i) {
    return DllLumogetCtrlModeInfo(h, i, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9],
                                  &w[10], &w[11], &w[12], &w[13], &u[0], &w[14]);
  });
  walk(loops, [&](std::int32_t i) { return DllLumogetLoopInfo(h, i, &w[0], &w[1], loop1, loop2); });
  // Groups are probed one past their count. The lambda returns OK because the group and member
  // checks inside it already run through QM_FUZZ_CHECK.
  walk(std::int64_t{groups} + 1, [&](std::int32_t g) {
    QM_FUZZ_CHECK(blockStatus(DllLumogetGroupInfo(h, g, group, &w[0])));
    for (const auto& m : indexProbes(10)) {
      QM_FUZZ_CHECK(blockStatus(DllLumogetGroupChInfo(h, g, m.index, &w[0], &w[1], &d[0], &d[1], &w[2], &w[3], &w[4],
                                                      &w[5], &d[2], &d[3], &u[0], &w[6], &w[7])));
    }
    return LUMO_STATUS_OK;
  });

  // Fixed-size buffers of kRun entries. A written count above kRun, or a write beyond the buffer,
  // shows up as a failed check or a sanitizer report.
  std::int32_t values[kRun];
  std::uint8_t bits[kRun];
  std::uint32_t seconds[kRun];
  std::int32_t eighths[kRun];
  for (const auto& column : indexProbes(2 * channels)) {
    for (const auto& first : indexProbes(kept)) {
      // Starts at -1, so a call that leaves written unset fails the range check.
      std::int32_t written = -1;
      // Data queries must return OK for every column and first record probed, even out of range,
      // and report how many entries they wrote.
      QM_FUZZ_CHECK(DllLumogetMeasData(h, column.index, first.index, kRun, &u[0], &w[0], values, &written) ==
                    LUMO_STATUS_OK);
      QM_FUZZ_CHECK(written >= 0 && written <= kRun);
      QM_FUZZ_CHECK(DllLumogetAlarm(h, column.index, first.index, kRun, bits, &written) == LUMO_STATUS_OK);
      QM_FUZZ_CHECK(written >= 0 && written <= kRun);
      QM_FUZZ_CHECK(DllLumogetTimes(h, first.index, kRun, seconds, eighths, &written) == LUMO_STATUS_OK);
      QM_FUZZ_CHECK(written >= 0 && written <= kRun);
    }
  }
}

}  // namespace

// Parses each input in memory with both builds, then opens it through the exports by path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> image(data, size);
  for (const DataImageVariant* variant : {&kLumoVariant, &kTealVariant}) {
    CDataImageParser parser(*variant);
    const int status = parser.parse(image);
    QM_FUZZ_CHECK(openStatus(status));
    // Only a successfully parsed image may be queried.
    if (status == kImageOk) QM_FUZZ_CHECK(test::walkEveryQuery(parser));
  }

  // Static, so one file is reused across inputs; assign replaces its contents with this input.
  static qm::testsupport::MemoryFile file;
  file.assign(image);
  std::uint32_t handle = 0;
  const int status = DllLumoopenReadFile(file.path().c_str(), &handle);
  QM_FUZZ_CHECK(openStatus(status));
  // A nonzero handle must come with OK and only with OK, so a failed open leaves nothing to close.
  QM_FUZZ_CHECK((status == LUMO_STATUS_OK) == (handle != 0));
  if (handle != 0) {
    readThroughExports(handle);
    DllLumocloseReadFile(handle);
  }
  return 0;
}
