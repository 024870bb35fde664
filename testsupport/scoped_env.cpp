/*
 * The constructor saves the variable's current value, or the fact that it is unset, before
 * applying the new one. The destructor passes that saved state back through apply, which unsets
 * the variable when nothing was saved.
 */
#include "testsupport/scoped_env.h"

#include <cstdlib>
#include <ctime>

namespace qm::testsupport {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  apply(name_, value);
}

ScopedEnv::~ScopedEnv() { apply(name_, previous_); }

void ScopedEnv::apply(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
  if (name == "TZ") tzset();
}

}  // namespace qm::testsupport
