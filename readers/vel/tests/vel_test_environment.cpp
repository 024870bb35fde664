// Every Vel test runs in UTC and an English locale: recorder stamps are
// local times, and the libraries fix their language on first use.
#include <gtest/gtest.h>

#include "testsupport/scoped_env.h"

namespace {

class VelTestEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    zone_ = std::make_unique<qm::testsupport::ScopedEnv>("TZ", qm::testsupport::kZoneUtc);
    locale_ = std::make_unique<qm::testsupport::ScopedEnv>("LC_ALL", "en_US.UTF-8");
  }
  void TearDown() override {
    locale_.reset();
    zone_.reset();
  }

 private:
  std::unique_ptr<qm::testsupport::ScopedEnv> zone_;
  std::unique_ptr<qm::testsupport::ScopedEnv> locale_;
};

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new VelTestEnvironment);

}  // namespace
