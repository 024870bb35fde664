// The CSV rows that the bare loops, the limits the conversions are measured
// against, write: the date text formatted again only when the day changes,
// the clock, the values by std::to_chars with a decimal comma, all into one
// buffer written out in large pieces.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string>

namespace qm::bench {

class BareCsvRows {
 public:
  explicit BareCsvRows(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) { out_.reserve(512 * 1024); }
  ~BareCsvRows() {
    flush();
    if (file_) std::fclose(file_);
  }
  BareCsvRows(const BareCsvRows&) = delete;
  BareCsvRows& operator=(const BareCsvRows&) = delete;

  // Starts a row: date and clock without milliseconds.
  void startRow(int year, int month, int day, int hour, int minute, int second) {
    if (day != dayShown_) {
      dateLength_ = static_cast<std::size_t>(std::snprintf(date_, sizeof date_, "%02d.%02d.%04d", day, month, year));
      dayShown_ = day;
    }
    out_.append(date_, dateLength_);
    char clock[24];
    const int clockLength = std::snprintf(clock, sizeof clock, ";\"%02d:%02d:%02d\"", hour, minute, second);
    out_.append(clock, static_cast<std::size_t>(clockLength));
  }

  void value(double v) {
    char number[32];
    number[0] = ';';
    char* end = std::to_chars(number + 1, number + sizeof number, v).ptr;
    std::replace(number + 1, end, '.', ',');
    out_.append(number, static_cast<std::size_t>(end - number));
  }

  void endRow() {
    out_ += "\r\n";
    if (out_.size() >= 256 * 1024) flush();
  }

 private:
  void flush() {
    if (file_) std::fwrite(out_.data(), 1, out_.size(), file_);
    out_.clear();
  }

  std::FILE* file_;
  std::string out_;
  int dayShown_ = -1;
  char date_[16] = {};
  std::size_t dateLength_ = 0;
};

}  // namespace qm::bench
