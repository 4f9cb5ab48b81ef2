// SPDX-License-Identifier: MIT
#pragma once
// The message of what fn throws, or "" when it throws nothing.
#include <exception>
#include <functional>
#include <string>

inline std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}
