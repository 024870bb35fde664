/*
 * Checks the two CRC words of a Vel file. Each is read little-endian and compared with crc16Update
 * over its range, which is read in 64 KiB chunks. The header word covers the bytes before it and
 * sits right before the channel table. The body word is the last two bytes and covers everything
 * from the channel table up to them. It is checked only once the header matches.
 */
#include "readers/vel/vel_crc.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "readers/common/crc16.h"
#include "readers/vel/include/DllVelCommon.h"

namespace qm::readers::vel {
namespace {

constexpr std::uint64_t kCrcWord = 2;
constexpr std::size_t kChunkBytes = 64 * 1024;

// The CRC of [from, to), read in chunks; nothing when a read fails.
std::optional<std::uint16_t> crcOf(const ByteSource& source, std::uint64_t from, std::uint64_t to) {
  // The chunk never exceeds the range. An empty range reads nothing and yields kCrc16Start.
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, to - from)));
  std::uint16_t crc = kCrc16Start;
  for (std::uint64_t at = from; at < to;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), to - at));
    if (!source.read(at, {chunk.data(), n})) return std::nullopt;
    crc = crc16Update(crc, n, chunk.data());
    at += n;
  }
  return crc;
}

std::optional<std::uint16_t> storedWord(const ByteSource& source, std::uint64_t at) {
  std::array<std::uint8_t, kCrcWord> word{};
  if (!source.read(at, word)) return std::nullopt;
  return static_cast<std::uint16_t>(word[0] | (word[1] << 8));  // little-endian in every layout
}

}  // namespace

int checkCrcs(const ByteSource& source, std::uint64_t channelTableAt) {
  const std::uint64_t size = source.size();
  // This needs room for both words. A channel table at 512 needs at least 514 bytes and a header
  // word at 510.
  if (channelTableAt < kCrcWord || size < channelTableAt + kCrcWord) return VEL_CRC_NOT_CHECKED;
  const std::uint64_t headerCrcAt = channelTableAt - kCrcWord;
  const auto header = crcOf(source, 0, headerCrcAt);
  const auto headerStored = storedWord(source, headerCrcAt);
  if (!header || !headerStored) return VEL_CRC_NOT_CHECKED;
  // A header mismatch returns at once, without reading the body.
  if (*header != *headerStored) return VEL_CRC_MISMATCH;
  // When the file ends right after the header word's follower, the body range is empty and its CRC
  // is the start value.
  const auto body = crcOf(source, channelTableAt, size - kCrcWord);
  const auto bodyStored = storedWord(source, size - kCrcWord);
  if (!body || !bodyStored) return VEL_CRC_NOT_CHECKED;
  return *body == *bodyStored ? VEL_CRC_MATCH : VEL_CRC_MISMATCH;
}

}  // namespace qm::readers::vel
