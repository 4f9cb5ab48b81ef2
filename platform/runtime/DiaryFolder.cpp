// SPDX-License-Identifier: MIT
#include "platform/runtime/DiaryFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";
constexpr std::size_t kMessageSize = sizeof kRaise - 1;
constexpr std::size_t kAnswerSize = sizeof kRaised - 1;
// An import request: "import" (as long as the raise message), the calendar's path, a line end;
// answered with one line.
constexpr char kImport[] = "import";
static_assert(sizeof kImport - 1 == kMessageSize);
constexpr std::size_t kMaxImportLine = 8192;

// The folder is ours alone: made by us, no link, and no one else may enter it.
bool PrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string SocketFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    const std::string folder = std::string(runtime) + "/mi-tarvel";
    if (PrivateFolder(folder)) return folder;
  }
  const std::string folder = "/tmp/mi-tarvel-" + std::to_string(::geteuid());
  return PrivateFolder(folder) ? folder : std::string();
}

// The socket and the lock file of a folder, named from its identity and the user; "" when no
// private folder could be had for them.
std::string PathFor(const struct stat& folder, const char* suffix) {
  const std::string place = SocketFolder();
  if (place.empty()) return "";
  const std::string key = std::to_string(::geteuid()) + ":" + std::to_string(folder.st_dev) + ":" +
                          std::to_string(folder.st_ino);
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256).toHex();
  std::string path = place + "/" + hash.left(32).toStdString() + suffix;
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return "";
  return path;
}

// An exclusive flock on fd, not waiting: false only when another process holds one. A file
// system without locks holds nothing against us.
bool Locked(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// The other end of a local socket runs as this user.
bool PeerIsUs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Waits for fd to be ready for events until the deadline; false when it is not by then.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Reads exactly size bytes before the deadline.
bool ReadExactly(int fd, char* into, std::size_t size,
                 std::chrono::steady_clock::time_point deadline) {
  std::size_t have = 0;
  while (have < size) {
    if (!WaitFor(fd, POLLIN, deadline)) return false;
    const ssize_t n = ::recv(fd, into + have, size - have, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    have += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to a line end (not kept) before the deadline; false past kMaxImportLine bytes.
bool ReadLine(int fd, std::string& line, std::chrono::steady_clock::time_point deadline) {
  line.clear();
  char c = 0;
  while (ReadExactly(fd, &c, 1, deadline)) {
    if (c == '\n') return true;
    if (line.size() == kMaxImportLine) return false;
    line += c;
  }
  return false;
}

bool SendAll(int fd, const char* bytes, std::size_t size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && WaitFor(fd, POLLOUT, deadline)) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

struct DiaryFolder::Impl {
  int lockFd = -1;    // The lock file of the folder's identity, locked for the whole run.
  int folderFd = -1;  // The folder itself, locked for the whole run where it can be opened.
  bool held = false;
  std::string socketPath;
  Socket listener;
  std::function<void()> raise;
  std::function<std::string(const std::string&)> import;
  // A child of the application object, which may be gone before the folder is let go.
  QPointer<QSocketNotifier> notifier;

  ~Impl() {
    delete notifier.data();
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
    if (::listen(s.Get(), 8) != 0) {
      ::unlink(socketPath.c_str());
      return;
    }
    listener = std::move(s);
  }

  // One request: from this user, the raise message, answered once the window is up.
  void AnswerOne() {
    Socket client(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client || !PeerIsUs(client.Get())) return;
    char message[kMessageSize];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    if (!ReadExactly(client.Get(), message, sizeof message, deadline)) return;
    if (std::memcmp(message, kImport, kMessageSize) == 0) return AnswerImport(client, deadline);
    if (std::memcmp(message, kRaise, kMessageSize) != 0) return;
    if (raise) raise();
    SendAll(client.Get(), kRaised, kAnswerSize);
  }

  void AnswerImport(const Socket& client, std::chrono::steady_clock::time_point deadline) {
    std::string path;
    if (!import || !ReadLine(client.Get(), path, deadline)) return;
    std::string answer = import(path);
    answer += '\n';
    SendAll(client.Get(), answer.data(), answer.size());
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
  impl->socketPath = PathFor(identity, ".sock");
  if (const std::string lockPath = PathFor(identity, ".lock"); !lockPath.empty()) {
    impl->lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  impl->folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  impl->held =
      (impl->lockFd < 0 || Locked(impl->lockFd)) && (impl->folderFd < 0 || Locked(impl->folderFd));
  if (impl->held) impl->Listen();
  return DiaryFolder(std::move(impl));
}

bool DiaryFolder::Held() const {
  return impl_->held;
}

const std::string& DiaryFolder::SocketPath() const {
  return impl_->socketPath;
}

bool DiaryFolder::AskHolderToRaise(std::chrono::milliseconds wait) const {
  if (impl_->held || impl_->socketPath.empty()) return false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  const sockaddr_un address = AddressOf(impl_->socketPath);
  for (;;) {
    // Not blocking: a holder that has stopped answering and whose queue is full must not hold up
    // this start past its wait.
    Socket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s) return false;
    if (::connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      if (!PeerIsUs(s.Get()) || !SendAll(s.Get(), kRaise, kMessageSize)) return false;
      char answer[kAnswerSize];
      return ReadExactly(s.Get(), answer, sizeof answer, deadline) &&
             std::memcmp(answer, kRaised, kAnswerSize) == 0;
    }
    // The holder may be starting and not listen yet.
    if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN) return false;
    if (std::chrono::steady_clock::now() + std::chrono::milliseconds(50) >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void DiaryFolder::AnswerRaiseRequests(std::function<void()> raise) {
  impl_->raise = std::move(raise);
  if (!impl_->listener || impl_->notifier || !QCoreApplication::instance()) return;
  impl_->notifier = new QSocketNotifier(impl_->listener.Get(), QSocketNotifier::Read,
                                        QCoreApplication::instance());
  Impl* impl = impl_.get();
  QObject::connect(impl_->notifier, &QSocketNotifier::activated, impl_->notifier,
                   [impl] { impl->AnswerOne(); });
}

void DiaryFolder::AnswerImportRequests(
    std::function<std::string(const std::string& calendarPath)> import) {
  impl_->import = std::move(import);
}

std::optional<std::string> DiaryFolder::AskHolderToImport(const std::string& calendarPath,
                                                          std::chrono::milliseconds wait) const {
  if (impl_->held || impl_->socketPath.empty() || calendarPath.find('\n') != std::string::npos ||
      calendarPath.size() > kMaxImportLine)
    return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  const sockaddr_un address = AddressOf(impl_->socketPath);
  Socket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!s || ::connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !PeerIsUs(s.Get()))
    return std::nullopt;
  const std::string request = kImport + calendarPath + "\n";
  if (!SendAll(s.Get(), request.data(), request.size())) return std::nullopt;
  std::string answer;
  if (!ReadLine(s.Get(), answer, deadline)) return std::nullopt;
  return answer;
}
