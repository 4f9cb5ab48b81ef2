// SPDX-License-Identifier: MIT
#include "book/NotesMerge.h"

#include <git2.h>

#include <memory>

#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/SharedLibrary.h"

namespace {

// libgit2 and the libraries it pulls in (TLS, SSH, Kerberos, ...) are loaded only by a merge
// that needs them, not by every start. It sets up its allocator and settings once per process,
// and lets them go at exit.
class MergeLibrary {
 public:
  explicit MergeLibrary(const std::string& nombre) : biblioteca_(nombre) {
    iniciar_ = biblioteca_.Find<decltype(git_libgit2_init)>("git_libgit2_init");
    terminar_ = biblioteca_.Find<decltype(git_libgit2_shutdown)>("git_libgit2_shutdown");
    mezclar_ = biblioteca_.Find<decltype(git_merge_file)>("git_merge_file");
    liberar_ = biblioteca_.Find<decltype(git_merge_file_result_free)>("git_merge_file_result_free");
    if (Ready()) iniciar_();
  }
  ~MergeLibrary() {
    if (Ready()) terminar_();
  }
  MergeLibrary(const MergeLibrary&) = delete;
  MergeLibrary& operator=(const MergeLibrary&) = delete;

  bool Ready() const { return iniciar_ && terminar_ && mezclar_ && liberar_; }
  const std::string& WhyMissing() const { return biblioteca_.Error(); }

  // The merge of the library, or nothing when it does not merge the texts (it takes one with a
  // NUL for binary).
  std::optional<std::string> Merge(const std::string& base, const std::string& ours,
                                   const std::string& theirs) {
    const git_merge_file_input ancestro = Entrada(base);
    const git_merge_file_input nuestro = Entrada(ours);
    const git_merge_file_input suyo = Entrada(theirs);
    git_merge_file_options opciones{};
    opciones.version = GIT_MERGE_FILE_OPTIONS_VERSION;
    opciones.favor = GIT_MERGE_FILE_FAVOR_UNION;
    git_merge_file_result resultado{};
    const int error = mezclar_(&resultado, &ancestro, &nuestro, &suyo, &opciones);
    const std::unique_ptr<git_merge_file_result, decltype(liberar_)> liberar(&resultado, liberar_);
    if (error == 0 && resultado.automergeable && resultado.ptr)
      return std::string(resultado.ptr, resultado.len);
    return std::nullopt;
  }

 private:
  static git_merge_file_input Entrada(const std::string& texto) {
    git_merge_file_input entrada{};
    entrada.version = GIT_MERGE_FILE_INPUT_VERSION;
    entrada.ptr = texto.data();
    entrada.size = texto.size();
    return entrada;
  }

  SharedLibrary biblioteca_;
  decltype(&git_libgit2_init) iniciar_ = nullptr;
  decltype(&git_libgit2_shutdown) terminar_ = nullptr;
  decltype(&git_merge_file) mezclar_ = nullptr;
  decltype(&git_merge_file_result_free) liberar_ = nullptr;
};

std::string& LibraryName() {
  static std::string nombre = TARVEL_LIBGIT2_SONAME;
  return nombre;
}

std::unique_ptr<MergeLibrary>& LoadedLibrary() {
  static std::unique_ptr<MergeLibrary> biblioteca;
  return biblioteca;
}

}  // namespace

std::string BothVersions(const std::string& ours, const std::string& theirs) {
  return ours + theirs;
}

std::string MergeNotes(const std::string& base, const std::string& ours,
                       const std::string& theirs) {
  if (theirs == base || theirs == ours) return ours;
  if (ours == base) return theirs;

  std::unique_ptr<MergeLibrary>& biblioteca = LoadedLibrary();
  if (!biblioteca) biblioteca = std::make_unique<MergeLibrary>(LibraryName());
  if (!biblioteca->Ready())
    throw ENotesMergeUnavailable(
        Ansi("Las notas no se pudieron mezclar con los cambios de otro programa (") +
        biblioteca->WhyMissing() +
        Ansi("): se guardaron las dos versiones, primero la de la ventana."));
  if (std::optional<std::string> mezcla = biblioteca->Merge(base, ours, theirs)) return *mezcla;
  // A text the library does not merge: both versions, so nothing of either is lost.
  return BothVersions(ours, theirs);
}

void SetNotesMergeLibraryForTesting(const std::string& name) {
  LibraryName() = name;
  LoadedLibrary().reset();
}
