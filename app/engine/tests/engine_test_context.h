// An engine on the services' test context (a temporary program folder,
// German regional formats, recorded alerts) with its separators set for each
// test, and the reader libraries of the program folder bound lazily.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/engine/frame/engine_context.h"
#include "app/services/program/tests/test_context.h"

namespace qm::engine::testing {

class EngineTestContext {
 public:
  EngineTestContext();

  EngineContext& operator*() { return engine_; }
  EngineContext* operator->() { return &engine_; }
  services::ProgramContext& program() { return *services_; }
  std::filesystem::path folder() const { return services_.folder(); }
  std::string errorLog() const { return services_.errorLog(); }

  // CSV options: list separator, decimal separator option, regional decimal
  // symbol and thousand separator.
  void setSeparators(std::string list, std::string decimalOption, std::string regionalDecimal = ",",
                     std::string regionalThousands = ".");

 private:
  services::TestContext services_;
  EngineContext engine_;
};

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qm::engine::testing
