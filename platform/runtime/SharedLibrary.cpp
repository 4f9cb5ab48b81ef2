// SPDX-License-Identifier: MIT
#include "platform/runtime/SharedLibrary.h"

#include <dlfcn.h>

// Owns one dlopen handle, null after a failed load, which makes later lookups return null and keep
// the load's message.
SharedLibrary::SharedLibrary(const std::string& name)
    : handle_(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : name + ": cannot be loaded";
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::Address(const char* symbol) {
  if (!handle_) return nullptr;
  // Clears any older message, so that dlerror below speaks of this lookup.
  dlerror();
  void* address = dlsym(handle_, symbol);
  if (!address) {
    const char* why = dlerror();
    error_ = why ? why : std::string(symbol) + ": not found";
  }
  return address;
}
