// SPDX-License-Identifier: MIT
#pragma once
// An environment variable with a value of the test's own (or none) for the life of the object.
#include <cstdlib>
#include <optional>
#include <string>

// The variable's value; nullopt when it is not set.
inline std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Sets the variable, or unsets it for nullopt.
inline void SetVariable(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

// Gives a variable a value (or none) for the life of the object, then puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value)
      : name_(name), old_(Variable(name)) {
    SetVariable(name, value);
  }
  ~ScopedVariable() { SetVariable(name_, old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};
