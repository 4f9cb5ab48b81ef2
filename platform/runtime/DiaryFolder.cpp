// SPDX-License-Identifier: MIT
#include "platform/runtime/DiaryFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include "platform/runtime/CodePage1252.h"

using local_socket::AddressOf;
using local_socket::Clock;
using local_socket::Socket;

namespace {

// The folder of the locks and sockets, or why there is none the program may use.
struct RuntimeFolder {
  std::string path;
  std::string refusal;
};

std::string PathText(const std::string& path) {
  return ToCp1252(QFile::decodeName(QByteArray::fromStdString(path)));
}

// Made when missing; used only when it is a folder of this user that no one else may write.
// nullopt: it cannot be made at all.
std::optional<RuntimeFolder> Checked(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
    return RuntimeFolder{path, {}};
  return RuntimeFolder{
      {},
      Ansi("la carpeta ") + PathText(path) +
          Ansi(" es de otro usuario o la pueden escribir otros, y no se usa para abrir el diario: "
               "bórrela, o defina XDG_RUNTIME_DIR con una carpeta solo suya, y vuelva a "
               "intentarlo.")};
}

RuntimeFolder FindRuntimeFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    if (auto folder = Checked(std::string(runtime) + "/mi-tarvel")) return *folder;
  }
  const std::string fallback = "/tmp/mi-tarvel-" + std::to_string(::geteuid());
  if (auto folder = Checked(fallback)) return *folder;
  return RuntimeFolder{{},
                       Ansi("no se puede crear la carpeta ") + PathText(fallback) +
                           Ansi(" para abrir el diario: defina XDG_RUNTIME_DIR con una carpeta "
                                "solo suya y vuelva a intentarlo.")};
}

// The name of a folder's lock and socket: from its identity and the user.
std::string KeyOf(const struct stat& folder) {
  const std::string key = std::to_string(::geteuid()) + ":" + std::to_string(folder.st_dev) + ":" +
                          std::to_string(folder.st_ino);
  return QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
      .toHex()
      .left(32)
      .toStdString();
}

// An exclusive flock on fd, not waiting: false only when another process holds one. A file
// system without locks holds nothing against us.
bool Locked(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Connects to the holder's socket, not blocking: a holder that has stopped answering and whose
// queue is full must not hold up this start. The socket, or none with errno set.
Socket Connect(const std::string& path) {
  Socket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!s) return s;
  const sockaddr_un address = AddressOf(path);
  if (::connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return Socket();
  if (!local_socket::PeerIsUs(s.Get())) {
    errno = EPERM;
    return Socket();
  }
  return s;
}

}  // namespace

struct DiaryFolder::Impl {
  int lockFd = -1;    // The lock file of the folder's identity, locked for the whole run.
  int folderFd = -1;  // The folder itself, locked for the whole run where it can be opened.
  bool held = false;
  std::string refusal;
  std::string socketPath;
  Socket listener;
  std::unique_ptr<RequestThreads> requests;

  ~Impl() {
    requests.reset();
    if (listener) {
      listener = Socket();
      ::unlink(socketPath.c_str());
    }
    // The lock file stays: removing it could let a start lock a new file of the same name while
    // another still holds the old one.
    if (lockFd >= 0) ::close(lockFd);
    if (folderFd >= 0) ::close(folderFd);
  }

  void Listen() {
    if (socketPath.empty()) return;
    // Only a holder of the folder gets here, so a socket already there is left by a run that died.
    ::unlink(socketPath.c_str());
    Socket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s) return;
    const sockaddr_un address = AddressOf(socketPath);
    if (::bind(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    if (::listen(s.Get(), 64) != 0) {
      ::unlink(socketPath.c_str());
      return;
    }
    listener = std::move(s);
  }
};

DiaryFolder::DiaryFolder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DiaryFolder::DiaryFolder(DiaryFolder&&) noexcept = default;
DiaryFolder& DiaryFolder::operator=(DiaryFolder&&) noexcept = default;
DiaryFolder::~DiaryFolder() = default;

DiaryFolder DiaryFolder::Hold(const std::string& folder) {
  auto impl = std::make_unique<Impl>();
  struct stat identity {};
  // A folder that cannot be reached holds no other run we could find: the program goes on, and
  // its files report their own errors.
  if (::stat(folder.c_str(), &identity) != 0 || !S_ISDIR(identity.st_mode)) {
    impl->held = true;
    return DiaryFolder(std::move(impl));
  }
  const RuntimeFolder runtime = FindRuntimeFolder();
  if (!runtime.refusal.empty()) {
    impl->refusal = runtime.refusal;
    return DiaryFolder(std::move(impl));
  }
  const std::string key = runtime.path + "/" + KeyOf(identity);
  if (key.size() + 5 < sizeof(sockaddr_un{}.sun_path)) impl->socketPath = key + ".sock";
  impl->lockFd = ::open((key + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  impl->folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  impl->held =
      (impl->lockFd < 0 || Locked(impl->lockFd)) && (impl->folderFd < 0 || Locked(impl->folderFd));
  return DiaryFolder(std::move(impl));
}

bool DiaryFolder::Held() const {
  return impl_->held;
}

const std::string& DiaryFolder::Refusal() const {
  return impl_->refusal;
}

const std::string& DiaryFolder::SocketPath() const {
  return impl_->socketPath;
}

Socket DiaryFolder::ReachHolder(Clock::time_point tryUntil) const {
  if (impl_->held || impl_->socketPath.empty()) return Socket();
  for (;;) {
    if (Socket s = Connect(impl_->socketPath)) return s;
    // The holder may be starting and not listen yet.
    if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN) return Socket();
    if (Clock::now() + std::chrono::milliseconds(50) >= tryUntil) return Socket();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool DiaryFolder::HolderListens() const {
  if (impl_->held || impl_->socketPath.empty()) return false;
  return static_cast<bool>(Connect(impl_->socketPath)) || errno == EAGAIN;
}

void DiaryFolder::AnswerRequests(RequestThreads::Answer answer) {
  // Only a window listens: a command that holds the folder for a moment answers no one, and a
  // start that finds no one listening knows it waits for a command.
  if (impl_->held && !impl_->listener) impl_->Listen();
  if (!impl_->listener || impl_->requests) return;
  impl_->requests = std::make_unique<RequestThreads>(impl_->listener.Get(), std::move(answer));
}

void DiaryFolder::StopAnswering() {
  if (impl_->requests) impl_->requests->Stop();
}
