// SPDX-License-Identifier: MIT
#include "book/NotesMerge.h"

#include <git2.h>

#include <memory>

namespace {

// libgit2 sets up its allocator and settings once per process, and lets them go at exit.
class Biblioteca {
 public:
  Biblioteca() { git_libgit2_init(); }
  ~Biblioteca() { git_libgit2_shutdown(); }
  Biblioteca(const Biblioteca&) = delete;
  Biblioteca& operator=(const Biblioteca&) = delete;
};

git_merge_file_input Entrada(const std::string& texto) {
  git_merge_file_input entrada{};
  entrada.version = GIT_MERGE_FILE_INPUT_VERSION;
  entrada.ptr = texto.data();
  entrada.size = texto.size();
  return entrada;
}

struct LiberarResultado {
  void operator()(git_merge_file_result* r) const { git_merge_file_result_free(r); }
};

}  // namespace

std::string MezclarNotas(const std::string& base, const std::string& ours,
                         const std::string& theirs) {
  if (theirs == base || theirs == ours) return ours;
  if (ours == base) return theirs;

  static Biblioteca biblioteca;
  const git_merge_file_input ancestro = Entrada(base);
  const git_merge_file_input nuestro = Entrada(ours);
  const git_merge_file_input suyo = Entrada(theirs);
  git_merge_file_options opciones{};
  opciones.version = GIT_MERGE_FILE_OPTIONS_VERSION;
  opciones.favor = GIT_MERGE_FILE_FAVOR_UNION;
  git_merge_file_result resultado{};
  const int error = git_merge_file(&resultado, &ancestro, &nuestro, &suyo, &opciones);
  const std::unique_ptr<git_merge_file_result, LiberarResultado> liberar(&resultado);
  if (error == 0 && resultado.automergeable && resultado.ptr)
    return std::string(resultado.ptr, resultado.len);
  // A text the library does not merge (it takes one with a NUL for binary): both versions,
  // ours first, so nothing of either is lost.
  return ours + theirs;
}
