// The Lumo reader object: the whole file in memory and the parser that
// reads it. Queries forward to the parser and answer 1 before a file was
// parsed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "readers/dataimage/data_image_parser.h"

namespace qm::readers::lumo {

using namespace qm::readers::dataimage;

inline constexpr int kLumoNoParser = 1;
inline constexpr int kLumoCannotOpen = 7;
inline constexpr int kLumoCannotRead = 8;

class CDllLumoFileAccess {
 public:
  CDllLumoFileAccess() = default;
  CDllLumoFileAccess(const CDllLumoFileAccess&) = delete;
  CDllLumoFileAccess& operator=(const CDllLumoFileAccess&) = delete;
  CDllLumoFileAccess(CDllLumoFileAccess&&) = default;
  CDllLumoFileAccess& operator=(CDllLumoFileAccess&&) = default;

  // Reads the whole file and parses it; the file is closed before the parse.
  int initialize(const std::string& path);
  // The header check on the first 208 bytes of a file.
  static int getCnctInfoFile(const std::string& path, ConnectInfo& out);

  // The parser of the last successful read; nullptr before one.
  const CDataImageParser* parser() const { return parsed_ ? parser_.get() : nullptr; }

 private:
  std::vector<std::uint8_t> image_;
  std::unique_ptr<CDataImageParser> parser_;
  bool parsed_ = false;
};

}  // namespace qm::readers::lumo
