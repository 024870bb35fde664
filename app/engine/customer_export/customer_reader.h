// What the customer text export reads of a recorder file, through the
// family's binding procedures: the header's kind and counts, the channel
// heads, and the samples with their date and time texts, block by block.
// One implementation per family; each opens the file once and closes it when
// it goes, on every path. A read that fails throws: ConversionStopped when
// the binding has reported it already, else std::runtime_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/frame/engine_context.h"

namespace qm::engine {

struct CustomerHeader {
  std::string kind;  // the header's kind text
  std::int32_t measchannelcount = 0;
  std::int32_t mathchannelcount = 0;
  std::int32_t extchannelcount = 0;  // 0 for a family without them
  std::int32_t samplecount = 0;
};

struct CustomerChannel {
  std::int32_t number = 0;  // as the binding hands it out
  // The tag the lines begin with: the head's tag, or where it is empty the
  // family's choice (the channel's id text, or nothing).
  std::string tag;
};

class CustomerReader {
 public:
  virtual ~CustomerReader() = default;

  virtual CustomerHeader readHeader() = 0;
  // Channel head `index` (from 0) of the file's table.
  virtual CustomerChannel readChannel(std::int32_t index) = 0;
  // Starts reading the samples of channel positions 0 to shown.size() - 1
  // (one value, or minimum and maximum); the heads read so far give their
  // decimals and widths, later positions have none. A hidden position's
  // values may be left unread.
  virtual void beginSamples(const std::vector<bool>& shown, bool oneValue) = 0;
  // The next block of samples; their number, 0 when none is left.
  virtual std::size_t nextSamples() = 0;
  // Sample r (from 0) of the current block.
  virtual std::string_view sampleDate(std::size_t r) const = 0;
  virtual std::string_view sampleTime(std::size_t r) const = 0;  // the clock, hours first
  // The value (a display file's minimum) and the maximum; nothing where the
  // sample holds none.
  virtual std::optional<double> sampleValue(std::size_t position, std::size_t r) const = 0;
  virtual std::optional<double> sampleMaximum(std::size_t position, std::size_t r) const = 0;
};

std::unique_ptr<CustomerReader> velCustomerReader(EngineContext& engine, const std::string& source);
std::unique_ptr<CustomerReader> sorrelCustomerReader(EngineContext& engine, const std::string& source);
std::unique_ptr<CustomerReader> tealCustomerReader(EngineContext& engine, const std::string& source);
std::unique_ptr<CustomerReader> qnCustomerReader(EngineContext& engine, const std::string& source);

}  // namespace qm::engine
