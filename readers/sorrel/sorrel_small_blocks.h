// The small typed blocks of a Sorrel block file: process type, login
// users, block 3, operation log, signatures, block 6 and block 11. Each
// checks every width and count it reads against the block before use, so
// a damaged block is refused rather than read past.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "readers/sorrel/sorrel_block.h"
#include "readers/sorrel/sorrel_time.h"

namespace qm::readers::sorrel {

class CSorrelProcessTypeBlock final : public CSorrelBlock {
 public:
  int parse() override;
  void toHostOrder() override;
  void toFileOrder() override;
  std::int32_t processType(std::int32_t* out) const;
};

class CSorrelLoginUserBlock final : public CSorrelBlock {
 public:
  int parse() override;
  void toHostOrder() override;
  void toFileOrder() override;
  std::int32_t userCount(std::int32_t* out) const;
  // The 88-byte login-user record, texts converted with `optionWord`.
  std::int32_t userRecord(std::int32_t index, std::uint32_t optionWord, std::uint8_t* record) const;
  // Clears the user's enabled word; a user already disabled leaves the block clean.
  std::int32_t disableUser(std::int32_t index);

 private:
  struct Widths {
    std::uint32_t n1, n3, n2, users, record;
  };
  Widths widths(const ByteView& v) const;
  void convert(const Widths& w);
};

class CSorrelBlock3 final : public CSorrelBlock {
 public:
  int parse() override;
  std::int32_t payloadSize(std::int32_t* out) const;
  // Copies at most `*length` payload bytes and sets `*length` to the count copied.
  std::int32_t payload(std::int32_t* length, std::uint8_t* out) const;
  // A 20-byte area: the 16 text bytes at payload offset 40, then zeros, converted.
  std::int32_t text(char* out) const;
};

struct SorrelLogEntry {
  std::int32_t subCount = 0;
  std::int32_t firstWord = 0;
  std::int32_t slot = 0;
  TimePair time;
  std::int32_t secondWord = 0;
  std::int32_t code = 0;
  std::string text;                 // T bytes, converted
  std::vector<std::uint8_t> value;  // V bytes, host order
};

struct SorrelSubLogEntry {
  std::int32_t value = 0;
  std::int32_t slot = 0;
  std::vector<std::uint8_t> data;  // R - 16 bytes
};

class CSorrelOpeLogBlock final : public CSorrelBlock {
 public:
  // Room for a few appended entries before the buffer must move.
  static constexpr std::size_t kSpareBytes = 420;
  static constexpr std::uint32_t kGrowSlots = 5;

  void clear() override;
  int parse() override;
  void toHostOrder() override;
  void toFileOrder() override;
  std::size_t bufferSize(std::size_t blockSize) const override { return blockSize + kSpareBytes; }

  std::int32_t entryCount(std::int32_t* out) const;
  std::int32_t entry(std::int32_t index, SorrelLogEntry& out) const;
  std::int32_t subEntry(std::int32_t index, std::int32_t sub, SorrelSubLogEntry& out) const;
  // Appends an entry stamped with `seconds` in the block's time form; uses
  // the spare room, else grows the buffer by five slots.
  std::int32_t append(std::int64_t seconds, std::int32_t code, const char* text, const void* value,
                      std::int32_t valueLength);

 private:
  struct Table {
    std::uint32_t textWidth, valueWidth, slots, slotSize;
  };
  Table table(const ByteView& v) const;
  void convert(const Table& t, bool toHost);
  void rebuildIndex();

  std::vector<std::uint32_t> index_;  // start slot of each entry
};

struct SorrelSignature {
  std::int32_t state = 0;
  std::string first, second;  // converted
  TimePair time;
};

class CSorrelSignatureBlock final : public CSorrelBlock {
 public:
  int parse() override;
  void toHostOrder() override;
  void toFileOrder() override;
  std::int32_t slotCount(std::int32_t* out) const;
  std::int32_t slot(std::int32_t index, SorrelSignature& out) const;
  // Fills the slot whatever its state; the caller checks that it is free.
  std::int32_t sign(std::int32_t index, std::int32_t value, const char* first, const char* second,
                    std::int64_t seconds);

 private:
  struct Table {
    std::uint32_t s1, s2, slots, slotSize;
  };
  Table table(const ByteView& v) const;
  void convert(const Table& t);
};

class CSorrelBlock6 final : public CSorrelBlock {
 public:
  static constexpr std::size_t kEntrySize = 136;

  void clear() override;
  int parse() override;
  void toHostOrder() override;
  void toFileOrder() override { toHostOrder(); }  // every converted field has a fixed place
  std::int32_t value1(std::int32_t* out) const;
  std::int32_t value2(std::int32_t* out) const;
  std::int32_t value3(std::int32_t* out) const;
  std::int32_t value4(std::int32_t* out) const;
  // First and third text; the second text. Each converted into a buffer of its width + 1.
  std::int32_t texts(std::string* first, std::string* third) const;
  std::int32_t text2(std::string* second) const;
  std::int32_t entryCount(std::int32_t* out) const;
  std::int32_t entry(std::int32_t index, std::uint8_t* record) const;

 private:
  std::string textAt(std::size_t offset, std::size_t width) const;

  std::size_t text1_ = 0, text2_ = 0, text3_ = 0, fourth_ = 0, firstEntry_ = 0;
  std::uint32_t l1_ = 0, l2_ = 0, l3_ = 0, entries_ = 0;
};

class CSorrelBlock11 final : public CSorrelBlock {
 public:
  int parse() override;
  void toHostOrder() override;
  void toFileOrder() override { toHostOrder(); }
  std::int32_t value(std::int32_t* out) const;
};

}  // namespace qm::readers::sorrel
