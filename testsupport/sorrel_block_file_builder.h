// Builds Sorrel typed-block files (.vsd display data, .vse event data) for
// tests: the 40-byte file header, the typed blocks, the end marker, plain or
// under a key word, in either byte order. The data block's sections come
// from the fixed-layout builder's section writers. Written from the format
// description alone; the key stream is testsupport's own (key_stream.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "testsupport/sorrel_file_builder.h"

namespace qm::testsupport {

inline constexpr std::uint32_t kSorrelProcessTypeBlock = 0x2000001, kSorrelLoginBlock = 0x2000002,
                               kSorrelBlock3 = 0x2000003, kSorrelLogBlock = 0x2000004,
                               kSorrelSignatureBlock = 0x2000005, kSorrelBlock6 = 0x2000006,
                               kSorrelDataBlock = 0x2000007, kSorrelDataBlockB = 0x2000008,
                               kSorrelBlock11 = 0x2000011, kSorrelEndMarker = 0x2FFFFFF;

struct SorrelProcessTypeBody {
  std::uint32_t word16 = 0;
  std::vector<std::uint8_t> field;  // the L bytes before the process type
  std::uint32_t processType = 3;
};

struct SorrelLoginUser {
  std::uint32_t word0 = 0, word4 = 0;
  std::string first, second, third;  // N1, N2, N3 bytes
  std::uint32_t firstWord = 0, enabled = 1, thirdWord = 0;
};
struct SorrelLoginBody {
  std::uint32_t n1 = 24, n3 = 24, n2 = 16;  // stored in this order: N1, N3, N2
  std::vector<SorrelLoginUser> users;
  std::optional<std::uint32_t> recordSize;  // default: 8 + N1 + N2 + N3 + 12
};

struct SorrelBlock3Body {
  std::string text = "BLOCK3TEXT";  // the 16 bytes at payload offset 40
  std::uint8_t marker39 = 0x21;      // 0x21 or 0x22
  std::size_t payloadSize = 160;     // bytes from 16 to the block end, CRC included
};

struct SorrelSubEntry {
  std::int32_t value = 0;
  std::vector<std::uint8_t> data;  // R - 16 bytes at most
};
struct SorrelLogEntry {
  std::int32_t firstWord = -1;
  SorrelTime time;
  std::int32_t secondWord = 100;
  std::int32_t code = 0;
  std::string text;                  // T bytes
  std::vector<std::uint32_t> u32s;   // value area words in file order (codes that hold u32)
  std::vector<std::uint16_t> u16s;   // or 16-bit values
  std::vector<std::uint8_t> raw;     // or raw bytes
  std::vector<SorrelSubEntry> subs;  // the slots after the entry
};
struct SorrelLogBody {
  std::uint32_t textWidth = 24, valueWidth = 24;
  std::optional<std::uint32_t> slotSize;  // default: 32 + T + V
  std::vector<SorrelLogEntry> entries;
  std::uint32_t spareSlots = 0;  // empty slots at the end
};

struct SorrelSignatureSlot {
  std::int32_t state = -1;
  std::string first, second;  // S1, S2 bytes
  SorrelTime time;
};
struct SorrelSignatureBody {
  std::uint32_t s1 = 24, s2 = 40;
  std::optional<std::uint32_t> slotSize;  // default: 8 + S1 + S2 + 8
  std::vector<SorrelSignatureSlot> slots;
};

struct SorrelBlock6Entry {
  std::int32_t value = 0;
  std::string text;  // 128 bytes
};
struct SorrelBlock6Body {
  std::int16_t first = 1, second = 2;
  std::int32_t third = 3;
  std::string text1 = "first", text2 = "second", text3 = "third";
  std::uint32_t l1 = 16, l2 = 16, l3 = 16;  // text widths
  std::int32_t fourth = 4;
  std::vector<SorrelBlock6Entry> entries;
};

struct SorrelBlock11Body {
  std::int32_t value = 11;
  SorrelTime time;
  std::uint32_t length = 8;  // bytes after the time
};

struct SorrelDataBody {
  SorrelFileDescription data = sorrelSample();  // order and time form follow the file
};

struct SorrelRawBody {
  std::vector<std::uint8_t> body;  // everything after the block header
};

using SorrelBlockBody = std::variant<SorrelProcessTypeBody, SorrelLoginBody, SorrelBlock3Body, SorrelLogBody,
                                     SorrelSignatureBody, SorrelBlock6Body, SorrelBlock11Body, SorrelDataBody,
                                     SorrelRawBody>;

struct SorrelBlockSpec {
  std::uint32_t type = kSorrelProcessTypeBlock;
  std::uint32_t version = 0x1000000;
  std::uint32_t fourthWord = 0;
  SorrelBlockBody body;
  // Damage steps on the plain block in file order: `beforeCrc` keeps the
  // block CRC sound, `afterCrc` breaks what it touches.
  std::function<void(std::vector<std::uint8_t>&)> beforeCrc, afterCrc;
};

struct SorrelBlockFileDescription {
  Order order = Order::Little;
  std::optional<std::uint8_t> byteOrderByte;  // default: 1 for big-endian, 0 else
  std::uint8_t zeroByte = 0;
  std::uint32_t kindWord = 0x3000002;
  std::uint32_t version = 0x1000000;
  std::uint32_t headerSize = 40;
  std::uint32_t keyWord = 0;
  std::uint32_t timeForm = 1;
  bool breakHeaderCrc = false;
  std::vector<SorrelBlockSpec> blocks;
  bool endMarker = true;
  std::uint32_t endMarkerSize = 16, endMarkerVersion = 0x1000000, endMarkerFourth = 0;
  std::vector<std::uint8_t> trailing;
};

struct SorrelBlockFile {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> blockStarts;  // file offset of each block, then of the end marker
};

SorrelBlockSpec sorrelBlock(std::uint32_t type, SorrelBlockBody body);

SorrelBlockFile buildSorrelBlockFile(const SorrelBlockFileDescription& d);

// A file with every block kind: process type, three login users, block 3,
// a log of three entries (the second with two sub-entries), three
// signature slots (the first signed), block 6 with two entries, block 11
// and a data block of `sorrelSample()`.
SorrelBlockFileDescription sorrelBlockSample(Order order = Order::Little, std::uint32_t keyWord = 0);

}  // namespace qm::testsupport
