// Fuzzes the Sorrel readers: each input is a file, opened from memory by
// the block-file reader and read with every query, then by the
// fixed-layout reader with every query, then by path through the exports
// under both extensions. No input may crash, hang, read outside the file, write outside an
// output or answer with a status the interface does not have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "readers/common/byte_source.h"
#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/sorrel/sorrel_block_file_access.h"
#include "readers/sorrel/sorrel_fixed_file_access.h"
#include "readers/sorrel/tests/sorrel_query_walk.h"
#include "testsupport/fuzz_check.h"
#include "testsupport/memory_file.h"

namespace {

using namespace qm::readers::sorrel;
using qm::testsupport::indexProbes;

// The exports choose the reader by extension: links with a .vad and a
// .vsd name lead to the memory file. They lie in a folder of this process
// whose name, unlike a process id, is as long on every machine, so that a
// run takes the same paths everywhere.
class LinkFolder {
 public:
  LinkFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "qm_sorrel_fuzz_XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name;
  }
  // Gone with the process: libFuzzer ends a run by exit(), which destroys
  // static objects. Only a run that stops on a finding or an interrupt ends
  // by _Exit() and leaves the folder, beside the input it keeps.
  ~LinkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  LinkFolder(const LinkFolder&) = delete;
  LinkFolder& operator=(const LinkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string makeLink(const qm::testsupport::MemoryFile& file, const char* extension) {
  static const LinkFolder folder;
  const auto link = folder.path() / (std::string("file") + extension);
  std::filesystem::create_symlink(file.path(), link);
  return link.string();
}

void readThroughExports(std::uint32_t h, bool blockFile) {
  std::int32_t w[16] = {};
  char t[4][128] = {};
  std::uint8_t bits[8] = {};
  std::int16_t values[16] = {};
  const auto ok = [](std::int32_t s) { QM_FUZZ_CHECK(test::allowedQueryStatus(s)); };
  ok(DllSorrelGetCnctInfo(h, t[0], &w[0], &w[2], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9], &w[10], &w[11], &w[12],
                          &w[1]));
  ok(DllSorrelGetCommonInfo(h, t[0], &w[0], &w[1], &w[2], &w[3], t[1], &w[4], &w[5]));
  ok(DllSorrelGetBatchInfo(h, &w[0], &w[1], t[0], t[1], &w[2]));
  ok(DllSorrelGetGroupInfo(h, 0, t[0], &w[0], &w[1], &w[2]));
  QM_FUZZ_CHECK(w[2] == 0 || w[2] == 1);
  std::int32_t alarms = 0;
  ok(DllSorrelGetSampleDataInfo(h, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &alarms, &w[6]));
  for (const auto& i : indexProbes(alarms)) {
    w[0] = 0x55;
    const std::int32_t s = DllSorrelGetAlarmEventData(h, i.index, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6]);
    ok(s);
    if (s != SORREL_STATUS_OK) QM_FUZZ_CHECK(w[0] == 0x55);
  }
  ok(DllSorrelGetShortData(h, 0, 0, 0, 8, values, &w[0], &w[1]));
  ok(DllSorrelGetAlarmData(h, 0, 0, 8, bits));
  const std::int32_t log = DllSorrelGetLogInfo(h, 0, &w[0], &w[1], &w[2], &w[3], &w[4], t[0], &w[5], &w[6], t[1], &w[7]);
  QM_FUZZ_CHECK(blockFile ? (log == 0 || log == 3 || log == 15) : log == SORREL_STATUS_NOT_SUPPORTED);
}

// Opens the bytes by path through the exports, which must answer `expected`.
void openThroughExports(const std::string& path, std::int32_t expected, bool blockFile) {
  std::uint32_t handle = 0;
  QM_FUZZ_CHECK(DllSorrelOpenReadFile(path.c_str(), &handle) == expected);
  QM_FUZZ_CHECK((expected == SORREL_STATUS_OK) == (handle != 0));
  if (handle == 0) return;
  readThroughExports(handle, blockFile);
  const std::uint32_t closed = handle;
  DllSorrelCloseFile(&handle);
  QM_FUZZ_CHECK(handle == 0);
  std::int32_t count = 0x55;
  QM_FUZZ_CHECK(DllSorrelGetMessageNum(closed, &count) == SORREL_STATUS_NO_FILE && count == 0x55);
}

std::int32_t readBlocks(const std::vector<std::uint8_t>& bytes) {
  CSorrelBlockFileAccess reader;
  const std::int32_t status = reader.openSource(qm::readers::MemorySource(bytes));
  QM_FUZZ_CHECK(status == 0 || status == 2 || status == 5);
  if (status != 0) return status;
  test::walkQueries(reader, [](const char*, std::int32_t s) { QM_FUZZ_CHECK(test::allowedQueryStatus(s)); });
  const auto ok = [](std::int32_t s) {
    QM_FUZZ_CHECK(s == 0 || s == 1 || s == 3 || s == 14 || s == 15 || s == 17 || s == 19);
  };
  std::int32_t v = 0;
  std::uint8_t record[136];
  ok(reader.GetProcessType(&v));
  ok(reader.GetBlock11Info(record));
  ok(reader.GetBlock3Data(record, sizeof record));
  std::int32_t counts[3] = {};
  ok(reader.GetLoginUserNum(&counts[0]));
  ok(reader.GetLogNum(&counts[1]));
  ok(reader.GetBlock6EntryNum(&counts[2]));
  for (const auto& i : indexProbes(counts[0])) ok(reader.GetLoginUserData(i.index, record));
  for (const auto& i : indexProbes(counts[1])) {
    ok(reader.GetLogInfo(i.index, record));
    ok(reader.GetSubLogInfo(i.index, 0, record));
  }
  for (const auto& i : indexProbes(counts[2])) ok(reader.GetBlock6Entry(i.index, record));
  ok(reader.GetSignatureInfo(0, record));
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qm::testsupport::MemoryFile file;
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::int32_t blockStatus = readBlocks(bytes);

  CSorrelFixedFileAccess reader;
  const std::int32_t status = reader.openSource(std::make_unique<qm::readers::MemorySource>(bytes));
  QM_FUZZ_CHECK(test::allowedOpenStatus(status));
  if (status == SORREL_STATUS_OK) {
    test::walkQueries(reader, [](const char*, std::int32_t s) { QM_FUZZ_CHECK(test::allowedQueryStatus(s)); });
  }

  // By path the same bytes open the same way.
  static const std::string fixedPath = makeLink(file, ".vad"), blockPath = makeLink(file, ".vsd");
  file.assign(bytes);
  openThroughExports(fixedPath, status, false);
  openThroughExports(blockPath, blockStatus, true);
  return 0;
}
