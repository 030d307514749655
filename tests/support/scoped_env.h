// An environment variable set for the life of the object and put back afterwards (unset
// again when it was unset), so a test's setting never leaks into the next test.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // The value it had before, if any.
  const std::optional<std::string>& Old() const { return old_; }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace test_support
