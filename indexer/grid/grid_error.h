// The failures the grid reports to its caller, by their standard numbers.
#pragma once

#include <stdexcept>
#include <string>

namespace qm::indexer {

class GridError : public std::runtime_error {
 public:
  static constexpr int kOverflow = 6;
  static constexpr int kSubscriptOutOfRange = 9;
  static constexpr int kTypeMismatch = 13;

  explicit GridError(int code)
      : std::runtime_error("grid error " + std::to_string(code)), code_(code) {}

  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace qm::indexer
