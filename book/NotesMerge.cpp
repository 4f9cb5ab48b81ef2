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
  explicit MergeLibrary(const std::string& name) : library_(name) {
    init_ = library_.Find<decltype(git_libgit2_init)>("git_libgit2_init");
    shutdown_ = library_.Find<decltype(git_libgit2_shutdown)>("git_libgit2_shutdown");
    mergeFile_ = library_.Find<decltype(git_merge_file)>("git_merge_file");
    freeResult_ = library_.Find<decltype(git_merge_file_result_free)>("git_merge_file_result_free");
    if (Ready()) init_();
  }
  ~MergeLibrary() {
    if (Ready()) shutdown_();
  }
  MergeLibrary(const MergeLibrary&) = delete;
  MergeLibrary& operator=(const MergeLibrary&) = delete;

  bool Ready() const { return init_ && shutdown_ && mergeFile_ && freeResult_; }
  const std::string& WhyMissing() const { return library_.Error(); }

  // The merge of the library, or nothing when it does not merge the texts (it takes one with a
  // NUL for binary).
  std::optional<std::string> Merge(const std::string& base, const std::string& ours,
                                   const std::string& theirs) {
    const git_merge_file_input ancestor = Input(base);
    const git_merge_file_input ourInput = Input(ours);
    const git_merge_file_input theirInput = Input(theirs);
    git_merge_file_options options{};
    options.version = GIT_MERGE_FILE_OPTIONS_VERSION;
    options.favor = GIT_MERGE_FILE_FAVOR_UNION;
    git_merge_file_result result{};
    const int error = mergeFile_(&result, &ancestor, &ourInput, &theirInput, &options);
    const std::unique_ptr<git_merge_file_result, decltype(freeResult_)> freeAtEnd(&result,
                                                                                  freeResult_);
    if (error == 0 && result.automergeable && result.ptr)
      return std::string(result.ptr, result.len);
    return std::nullopt;
  }

 private:
  static git_merge_file_input Input(const std::string& text) {
    git_merge_file_input input{};
    input.version = GIT_MERGE_FILE_INPUT_VERSION;
    input.ptr = text.data();
    input.size = text.size();
    return input;
  }

  SharedLibrary library_;
  decltype(&git_libgit2_init) init_ = nullptr;
  decltype(&git_libgit2_shutdown) shutdown_ = nullptr;
  decltype(&git_merge_file) mergeFile_ = nullptr;
  decltype(&git_merge_file_result_free) freeResult_ = nullptr;
};

std::string& LibraryName() {
  static std::string name = TARVEL_LIBGIT2_SONAME;
  return name;
}

std::unique_ptr<MergeLibrary>& LoadedLibrary() {
  static std::unique_ptr<MergeLibrary> library;
  return library;
}

}  // namespace

std::string BothVersions(const std::string& ours, const std::string& theirs) {
  return ours + theirs;
}

std::string MergeNotes(const std::string& base, const std::string& ours,
                       const std::string& theirs) {
  if (theirs == base || theirs == ours) return ours;
  if (ours == base) return theirs;

  std::unique_ptr<MergeLibrary>& library = LoadedLibrary();
  if (!library) library = std::make_unique<MergeLibrary>(LibraryName());
  if (!library->Ready())
    throw ENotesMergeUnavailable(
        Ansi("Las notas no se pudieron mezclar con los cambios de otro programa (") +
        library->WhyMissing() +
        Ansi("): se guardaron las dos versiones, primero la de la ventana."));
  if (std::optional<std::string> merged = library->Merge(base, ours, theirs)) return *merged;
  // A text the library does not merge: both versions, so nothing of either is lost.
  return BothVersions(ours, theirs);
}

void SetNotesMergeLibraryForTesting(const std::string& name) {
  LibraryName() = name;
  LoadedLibrary().reset();
}
