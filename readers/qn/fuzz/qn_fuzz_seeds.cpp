// Writes the seed corpora of the QN fuzz targets with the test-file builder:
// recordings of both byte orders and every channel record size, scan-wise
// rings that wrap and channel-wise FIFOs, several units, marks with an empty
// slot, groups, alarms, float and short channels, and none at all. The
// writer's seeds are the same header areas followed by argument bytes.
//
//   qn_fuzz_seeds <corpus folder>   (one subfolder per target, made anew)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "readers/qn/tests/qn_sample_file.h"
#include "testsupport/damage.h"
#include "testsupport/qn_file_builder.h"

namespace {

using qm::readers::qn::test::oneFifoRecording;
using qm::readers::qn::test::sampleRecording;
using qm::testsupport::Image;
using qm::testsupport::Order;
using qm::testsupport::QnFileDescription;

using Seeds = std::vector<std::pair<std::string, Image>>;

QnFileDescription withRecordSize(QnFileDescription recording, std::uint32_t size) {
  recording.channelRecordSize = size;
  return recording;
}

// Two channels whose alarm levels rise and fall over twelve scans, the last
// scan stamped after the PC time limit.
QnFileDescription alarmRecording(bool scanWise, Order order) {
  QnFileDescription recording = oneFifoRecording(scanWise, 12, 2, order);
  const std::uint16_t words[] = {0x0, 0x1, 0x3, 0x3, 0x2, 0x0, 0x8, 0xC, 0x104, 0x0, 0xF, 0xF};
  auto& fifo = recording.units[0].fifos[0];
  for (std::size_t i = 0; i < fifo.scans.size(); ++i) {
    fifo.scans[i].slots[0].alarmWord = words[i];
    fifo.scans[i].slots[1].alarmWord = words[fifo.scans.size() - 1 - i];
  }
  recording.pcTimeLimit = fifo.scans[fifo.scans.size() - 2].pcTime;
  fifo.ringSlots = 16;
  fifo.ringStart = 9;
  return recording;
}

// One unit with four FIFOs of every layout and time combination.
QnFileDescription fourFifoRecording() {
  QnFileDescription recording = oneFifoRecording(true, 3, 1);
  const auto first = recording.units[0].fifos[0];
  for (std::uint32_t f = 1; f < 4; ++f) {
    auto fifo = first;
    fifo.scanWise = f % 2 == 0;
    fifo.pcTimes = f != 1;
    fifo.qnTimes = f != 2;
    fifo.samplingInterval = 40 * f;
    recording.units[0].fifos.push_back(fifo);
    auto channel = recording.channels[0];
    channel.fifoIndex = f;
    channel.width = f == 3 ? 4 : 2;
    channel.isFloat = f == 3;
    recording.channels.push_back(channel);
  }
  return recording;
}

Seeds readerSeeds() {
  Seeds seeds;
  auto add = [&](const std::string& name, const QnFileDescription& recording) {
    seeds.emplace_back(name + ".qnd", qm::testsupport::buildQnFile(recording).bytes);
  };
  add("sample-little", sampleRecording(Order::Little));
  add("sample-big", sampleRecording(Order::Big));
  add("records-176", withRecordSize(sampleRecording(Order::Little), 176));
  add("records-184", withRecordSize(sampleRecording(Order::Little), 184));
  add("alarms-scan-wise", alarmRecording(true, Order::Big));
  add("alarms-channel-wise", alarmRecording(false, Order::Little));
  add("channel-wise", oneFifoRecording(false, 8, 3, Order::Big));
  add("four-fifos", fourFifoRecording());
  add("no-channels", oneFifoRecording(true, 4, 0));
  add("no-units", QnFileDescription{});
  return seeds;
}

// Argument bytes for the writer: a spread of values, so that the sizes,
// counts and flags taken from them differ between seeds.
Image argumentBytes(std::uint8_t step, std::size_t count) {
  Image bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * step + 11);
  return bytes;
}

// A writer input: the header area's length (2 bytes, little-endian), the
// area in host order, then the argument bytes.
Image writerInput(const QnFileDescription& recording, std::uint8_t step) {
  const auto built = qm::testsupport::buildQnFile(recording);
  const std::size_t length = built.headerSize;
  Image input = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
  input.insert(input.end(), built.bytes.begin(), built.bytes.begin() + static_cast<std::ptrdiff_t>(length));
  const Image arguments = argumentBytes(step, 512);
  input.insert(input.end(), arguments.begin(), arguments.end());
  return input;
}

Seeds writerSeeds() {
  Image timesOnly = {0, 0};
  const Image arguments = argumentBytes(29, 96);
  timesOnly.insert(timesOnly.end(), arguments.begin(), arguments.end());
  return {{"sample", writerInput(sampleRecording(Order::Little), 37)},
          {"records-184", writerInput(withRecordSize(sampleRecording(Order::Little), 184), 53)},
          {"channel-wise", writerInput(oneFifoRecording(false, 5, 2), 71)},
          {"no-units", writerInput(QnFileDescription{}, 13)},
          {"times-only", timesOnly}};
}

void writeCorpus(const std::filesystem::path& folder, const Seeds& seeds) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : seeds) qm::testsupport::writeImage(folder / name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  writeCorpus(root / "qn_reader_fuzz", readerSeeds());
  writeCorpus(root / "qn_writer_fuzz", writerSeeds());
  return 0;
}
