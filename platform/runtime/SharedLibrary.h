// SPDX-License-Identifier: MIT
#pragma once
// A shared library loaded by name while the program runs (dlopen), for a part that few runs
// need: the start does not load it and the libraries it pulls in. It stays loaded for the life of
// the object.
#include <string>

class SharedLibrary {
 public:
  // Loads the library with all its symbols bound at once; Loaded() says whether that worked.
  explicit SharedLibrary(const std::string& name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  // Why the library or a symbol could not be had, as the loader tells it.
  const std::string& Error() const { return error_; }

  // The function of that name, or null (and Error() says why).
  template <class Function>
  Function* Find(const char* symbol) {
    return reinterpret_cast<Function*>(Address(symbol));
  }

 private:
  void* Address(const char* symbol);

  void* handle_ = nullptr;
  std::string error_;
};
