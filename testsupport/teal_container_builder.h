// Builds Teal containers (.vbd display data, .vbe event data, configuration
// files) for tests: the 16-byte header, the directory and information area
// as one enciphered stream with the container CRC, and the typed blocks, each
// its own stream with its block CRC, laid out as the container writer lays
// them out. Data blocks come from the data image builder. Written from the
// format description alone; shares no code with the reader.
//
// A test describes a container as data (TealContainerDescription), builds it
// in memory or writes it to a file, and reads back where things went
// (TealContainer). Damage is part of the description (header words, counts
// that do not fit, broken CRC words, hooks on the plain block) or applied to
// the built bytes with the steps of damage.h at the offsets handed back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "testsupport/byte_writer.h"
#include "testsupport/damage.h"
#include "testsupport/data_image_builder.h"

namespace qm::testsupport {

// Block types of the directory.
inline constexpr std::uint32_t kTealSignatureInfoBlock = 1, kTealConfigBlock = 2, kTealLogBlock = 3,
                               kTealDisplayBlock = 4, kTealEventBlock = 5, kTealSignatureStatusBlock = 6,
                               kTealLoginBlock = 7, kTealType8Block = 8, kTealCombineBlock = 9,
                               kTealCcBlock = 10;

// Offsets of the header and its stream.
inline constexpr std::size_t kTealHeaderSize = 16, kTealDirectoryEntrySize = 16;

// Every time field below is an 8-byte recorder time (calendarStamp()).

// Signature information (type 1): 36-byte entries, or 40-byte entries when
// the form byte is above 1. Fields are cut to their width and zero-padded.
struct TealSignatureUser {
  std::uint8_t inUse = 1;
  std::uint8_t byte1 = 0;
  std::string name;        // 20 characters
  std::string identifier;  // 4 characters (36-byte form) or 8 (40-byte form)
  std::uint8_t state = 0;  // 2: disabled
  std::string text;        // 6 characters (36-byte form) or 8 (40-byte form)
};
struct TealSignatureInfoBody {
  bool longEntries = false;               // 40-byte entries
  std::optional<std::uint8_t> formByte;   // byte 3; default 2 for 40-byte entries, else 0
  std::uint8_t byte2 = 0;
  std::vector<TealSignatureUser> entries;
  std::optional<std::uint16_t> count;     // stored count; default the entries given
};

// Signature status (type 6): 128-byte entries.
struct TealSignature {
  std::int8_t status = -1;  // -1 not signed, 0 pass, 1 fail
  std::string signer;       // 20 characters
  std::string comment;      // 32 characters
  std::vector<std::uint8_t> time = calendarStamp(2024, 5, 6, 7, 8, 9, 3);
  std::string text;         // 32 characters
};
struct TealSignatureStatusBody {
  std::vector<TealSignature> entries;
  std::optional<std::uint16_t> count;
};

// Operation log (type 3): 64-byte entries with a u32 count (form byte 1), or
// 44-byte entries with a u16 count (form byte 0).
struct TealLogEntry {
  std::vector<std::uint8_t> time = calendarStamp(2024, 5, 6, 7, 0, 0, 5);
  std::uint32_t sequence = 1;
  std::uint32_t word12 = 0, word16 = 0;
  std::int8_t inputType = 0;
  std::int8_t action = 0;
  std::string user;                   // 20 characters
  std::uint32_t word44 = 0;           // 64-byte form only
  std::vector<std::uint8_t> detail;   // 64-byte form only: up to 13 bytes at 48, as stored
};
struct TealLogBody {
  bool longEntries = true;  // 64-byte entries
  std::vector<TealLogEntry> entries;
  std::optional<std::uint32_t> count;  // stored count (u16 in the 44-byte form)
};

// Configuration (type 2): the recorder's configuration data, block CRC in the
// last two bytes. The fields sit at their offsets; the rest is zero.
struct TealConfigBody {
  std::uint8_t kind = '0';    // byte 5
  std::uint16_t word8 = 0;
  std::string serial;         // 16 characters at 12
  std::uint32_t word60 = 0;
  std::string text;           // 64 characters at 64
  std::uint8_t byte128 = 0, byte129 = 0;
  std::string user;           // 20 characters at 130
  std::vector<std::uint8_t> time = calendarStamp(2024, 4, 5, 6, 7, 8, 2);  // at 152
  std::string text2;          // 16 characters at 160
  std::size_t size = 178;     // the block with its CRC; at least 178
};

// Login information (type 7): the user table as stored, byte 272 + i the
// state of user i, block CRC in the last two bytes.
struct TealLoginBody {
  std::vector<std::uint8_t> table;       // bytes from 0, as stored
  std::vector<std::uint8_t> userStates;  // at 272 + i, over the table
  std::optional<std::size_t> size;       // default: enough for both, plus the CRC
};

// Combine information (type 9): N file blocks of 64 bytes, block CRC in the
// last two bytes.
struct TealFileBlock {
  std::uint8_t kind = 0x10;  // 0x10: counted by the block query
  std::uint8_t byte1 = 0;
  std::vector<std::uint8_t> start = calendarStamp(2024, 3, 1, 12, 0, 0, 1);
  std::uint32_t firstSerial = 1;
  std::vector<std::uint8_t> end = calendarStamp(2024, 3, 1, 13, 0, 0, 2);
  std::uint32_t lastSerial = 100;
  std::uint32_t logicalFirst = 11, logicalLast = 110;
};
struct TealCombineBody {
  std::uint8_t byte4 = 0;
  std::vector<TealFileBlock> fileBlocks;
  std::optional<std::uint32_t> count;  // stored N
};

// CC settings (type 10): 32-byte entries, cut or zero-padded.
struct TealCcBody {
  std::vector<std::vector<std::uint8_t>> entries;
  std::optional<std::uint16_t> count;
};

// Data (type 4 display, 5 event): a data image, which carries its own CRCs.
struct TealDataBody {
  DataImageSpec image;
};

// Bytes as given, no CRC added (a type-8 block, an unknown type, damage).
struct TealRawBody {
  std::vector<std::uint8_t> bytes;
};

using TealBlockBody = std::variant<TealSignatureInfoBody, TealSignatureStatusBody, TealLogBody, TealConfigBody,
                                   TealLoginBody, TealCombineBody, TealCcBody, TealDataBody, TealRawBody>;

struct TealBlockSpec {
  std::uint32_t type = 0;
  TealBlockBody body;
  std::uint32_t word12 = 0;              // the directory entry's last word
  std::optional<std::uint32_t> size;     // directory size; default the block's length (unpadded)
  std::optional<std::uint32_t> offset;   // directory offset; default where the block is laid out
  bool breakCrc = false;                 // flips the block CRC word (blocks with a CRC)
  // Steps on the plain, unpadded block: `beforeCrc` sees it without its CRC
  // word and keeps the CRC sound, `afterCrc` sees it whole and breaks what
  // it touches.
  std::function<void(std::vector<std::uint8_t>&)> beforeCrc, afterCrc;
};

// Information area, integers big-endian. Its length is `size` (38 in a
// container, 42 in a configuration file, 44 and more allowed): the fields of
// the first 38 bytes, cut when `size` is smaller, then `tail` zero-padded.
struct TealInfoArea {
  std::string serial = "TL0000000000001A";  // 16 characters
  std::uint32_t word16 = 0x1610;
  std::uint32_t word28 = 0x2820;
  std::uint16_t word32 = 0x3230;
  std::uint8_t processType = 1, saveType = 2;
  std::uint16_t compatibilityId = 0x0102;
  std::size_t size = 38;
  std::vector<std::uint8_t> tail;  // bytes from 38 on
};

struct TealContainerDescription {
  std::string lead = "u@KB";  // 4 characters
  std::uint8_t byte4 = 0;
  std::uint8_t kind = '0';    // '0' or '1'
  std::uint16_t formatWord = 1;
  Order headerOrder = Order::Big;           // words at 6, 8, 10 and 12
  std::optional<std::int16_t> countWord;    // stored directory count; default the blocks given
  std::optional<std::int16_t> infoSizeWord; // stored area size; default info.size
  std::uint32_t keyWord = 0;                // 0: stored plain
  TealInfoArea info;
  bool breakCrc = false;                    // flips the container CRC word
  std::vector<TealBlockSpec> blocks;        // in directory order
  std::vector<std::uint8_t> trailing;       // bytes after the last block
};

struct TealDirectoryEntry {
  std::uint32_t type = 0, offset = 0, size = 0, word12 = 0;
  friend bool operator==(const TealDirectoryEntry&, const TealDirectoryEntry&) = default;
};

struct TealContainer {
  Image bytes;
  std::vector<TealDirectoryEntry> directory;  // plain, as written
  std::size_t infoOffset = 0;                 // 16 + 16n
  std::size_t crcOffset = 0;                  // the container CRC word
  std::size_t blocksOffset = 0;               // where the first block is laid out
  std::vector<std::uint8_t> info;             // the plain information area, without its CRC word
  // Per block: its plain bytes, unpadded (CRC words as stored), and where it
  // lies in `bytes` (its padded length is a multiple of 4).
  std::vector<std::vector<std::uint8_t>> plainBlocks;
  std::vector<std::size_t> blockOffsets;
};

TealBlockSpec tealBlock(std::uint32_t type, TealBlockBody body);

// The plain bytes of one block as the container holds them before padding
// and cipher (CRC words in place).
std::vector<std::uint8_t> buildTealBlock(const TealBlockSpec& spec);

// The configuration data of a configuration block without its CRC (the
// `createConfig` input): size - 2 bytes.
std::vector<std::uint8_t> tealConfigData(const TealConfigBody& body);

TealContainer buildTealContainer(const TealContainerDescription& d);
// Builds and writes the container (replacing a file there); hands it back.
TealContainer writeTealContainer(const std::filesystem::path& path, const TealContainerDescription& d);

// Reads a container back (a file a writer made, for example), independently
// of the reader: header words big-endian, the directory, the information
// area and each block (its directory size, unpadded) deciphered with the
// stored key word. Throws when the bytes do not hold what the header and the
// directory say.
TealContainer decodeTealContainer(const Image& bytes);

// Damage on built bytes: the image cut inside directory entry `index`'s block
// (after `into` bytes of it), or inside the directory.
Image truncatedInBlock(const TealContainer& c, std::size_t index, std::size_t into = 1);
Image truncatedInDirectory(const TealContainer& c, std::size_t into = 1);

// Samples (texts and numbers chosen so that each field is told apart).

// A data image of `records` records whose value in column c of record r is
// r * 10 + c (16-bit, so it wraps from record 3277 on): an event file (type
// 5 block) with two channels, or a display file (type 4 block, two columns
// per channel). Channel 0 carries one level-0 alarm (64-byte record) from
// sample 1 on, never released, so every record has alarm bit 1 there.
DataImageSpec tealDataImageSample(std::uint16_t version = 16, bool display = false, std::size_t records = 200);

// Three signature users, entry byte 1 = 0xB0 + state, byte 2 = 0x22:
// "alice" ID01/ID000001 "ENTRYA"/"ENTRYA01"; "bob" (disabled) ID02...;
// "carol" ID03... with its slot not in use.
TealSignatureInfoBody tealSignatureInfoSample(bool longEntries = false);
// Three signatures: the first passed by "alice", the second failed, the third not signed.
TealSignatureStatusBody tealSignatureStatusSample();
// Five entries with sequence numbers 1 to 5, users "user1" to "user5" and
// actions '2', '3', '5', 'A' and 32. Details (64-byte form, big-endian):
// '2' words 1, 2, 3; '3' words 0x0A0B, 0x0C0D, 0x0E0F, 0x1011, 0x1213 at 0,
// 4, 6, 8, 10 (bytes 2 and 3 are 0xEE); '5' bytes 11 22 33 44; 'A' the text
// "DETAILTEXT12X"; 32 none.
TealLogBody tealLogSample(bool longEntries = true);
TealConfigBody tealConfigSample();
// Users 0 to 3 with states 0, 2, 0, 1; table byte i before them is i * 7 + 1.
TealLoginBody tealLoginSample();
// One file block: positions 1-100, logical 11-110. Two: and positions
// 101-150, logical 121-170.
TealCombineBody tealCombineSample(std::size_t fileBlocks = 1);
TealCcBody tealCcSample();

// A container of kind `kind` with every block type, in the writer's order:
// signature information, configuration, operation log (64-byte form), an
// event data block (`tealDataImageSample()`), signature status, login
// information, a type-8 block, combine information (one file block), CC
// settings.
TealContainerDescription tealContainerSample(std::uint32_t keyWord = 0, std::uint8_t kind = '0');

// A configuration file as the configuration writer makes it: a 42-byte area
// (serial and compatibility identifier), one type-2 entry at offset 76.
TealContainerDescription tealConfigFile(const TealConfigBody& config, std::uint8_t kind = '0',
                                        const std::string& serial = "TLCONFIG00000001",
                                        std::uint16_t compatibilityId = 0x0203, std::uint32_t keyWord = 0);

}  // namespace qm::testsupport
