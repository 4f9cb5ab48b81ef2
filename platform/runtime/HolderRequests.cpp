// SPDX-License-Identifier: MIT
#include "platform/runtime/HolderRequests.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <future>
#include <list>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/runtime/InputBytes.h"
#include "platform/runtime/LocalSocket.h"

using local_socket::Clock;
using local_socket::Socket;
using namespace std::chrono_literals;

namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";
constexpr char kImport[] = "import";
constexpr std::size_t kMessageSize = sizeof kRaise - 1;
static_assert(sizeof kImport - 1 == kMessageSize);
// A request names what it asks at once, or its connection goes.
constexpr auto kRequestWait = 2s;
// A calendar's bytes come as fast as a local socket carries them; a sender that stalls is cut off.
constexpr std::size_t kBytesPerSecondAtLeast = std::size_t{8} << 20;
// Connections answered at once (each on a thread that ends by its deadline); more are closed at
// their accept.
constexpr std::size_t kMostAtOnce = 64;
// The name a sender gives its calendar, for the answer's words.
constexpr std::size_t kMaxNameSize = 4096;

std::mutex& Handoff() {
  static std::mutex handoff;
  return handoff;
}

}  // namespace

struct HolderRequests::Impl {
  int listener;
  int wake[2] = {-1, -1};
  std::mutex lock;
  std::condition_variable changed;
  Raise raise;
  Import import;
  std::atomic<bool> stopping = false;
  struct Connection {
    std::thread thread;
    int fd;
    // Set, and the connection closed, under the lock: Stop may cut off one not done yet.
    std::shared_ptr<bool> done;
  };
  std::list<Connection> connections;  // Touched by the accepting thread and Stop only.
  std::thread accepting;

  // Runs work in the event loop and waits for its result, until Stop.
  template <class Result>
  std::optional<Result> InEventLoop(std::function<Result()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || stopping) return std::nullopt;
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    {
      // Qt's event queue orders the work after this thread made it, but by locks of its own that
      // a thread checker cannot see: this lock says the same in the C++ library's terms.
      const std::lock_guard posting(Handoff());
      QMetaObject::invokeMethod(
          app,
          [promise, work = std::move(work)] {
            { const std::lock_guard taken(Handoff()); }
            try {
              promise->set_value(work());
            } catch (...) {
              promise->set_exception(std::current_exception());
            }
          },
          Qt::QueuedConnection);
    }
    while (!stopping) {
      if (result.wait_for(50ms) == std::future_status::ready) {
        try {
          return result.get();
        } catch (...) {
          return std::nullopt;
        }
      }
    }
    return std::nullopt;
  }

  void Answer(const Socket& client) {
    const auto deadline = Clock::now() + kRequestWait;
    char message[kMessageSize];
    if (!local_socket::ReadExactly(client.Get(), message, sizeof message, deadline)) return;
    if (std::memcmp(message, kRaise, kMessageSize) == 0) {
      Raise doRaise;
      {
        const std::lock_guard held(lock);
        doRaise = raise;
      }
      if (!doRaise || !InEventLoop<bool>([doRaise] {
            doRaise();
            return true;
          }))
        return;
      local_socket::SendAll(client.Get(), kRaised, sizeof kRaised - 1, Clock::now() + 2s);
      return;
    }
    if (std::memcmp(message, kImport, kMessageSize) == 0) AnswerImport(client, deadline);
  }

  void AnswerImport(const Socket& client, Clock::time_point deadline) {
    std::string sizeText;
    if (!local_socket::ReadLine(client.Get(), sizeText, 20, deadline)) return;
    std::size_t size = 0;
    const auto [end, error] =
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (error != std::errc() || end != sizeText.data() + sizeText.size() || sizeText.empty())
      return;
    if (size > kCalendarSizeLimit) {
      Send(client, "1el calendario pasa de " + std::to_string(kCalendarSizeLimit >> 20) +
                       " MiB; el diario no ha cambiado.");
      return;
    }
    std::string name;
    if (!local_socket::ReadLine(client.Get(), name, kMaxNameSize, deadline)) return;
    std::string calendar(size, '\0');
    const auto bodyDeadline =
        Clock::now() + kRequestWait + std::chrono::seconds(size / kBytesPerSecondAtLeast);
    if (!local_socket::ReadExactly(client.Get(), calendar.data(), size, bodyDeadline)) return;
    Import doImport;
    {
      std::unique_lock held(lock);
      // A window still being made takes imports once it is there.
      changed.wait(held, [this] { return import || stopping; });
      doImport = import;
    }
    if (!doImport) return;
    std::function<std::string()> inLoop;
    try {
      inLoop = doImport(std::move(calendar), std::move(name));
    } catch (const std::exception& error) {
      // No room to read it, say: the window goes on, and the sender is told.
      Send(client, std::string("1no se ha podido leer el calendario (") + error.what() +
                       "); el diario no ha cambiado.");
      return;
    }
    if (const std::optional<std::string> answer = InEventLoop(std::move(inLoop)))
      Send(client, *answer);
  }

  static void Send(const Socket& client, std::string answer) {
    answer += '\n';
    local_socket::SendAll(client.Get(), answer.data(), answer.size(), Clock::now() + 2s);
  }

  void Accept() {
    for (;;) {
      pollfd waits[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (waits[1].revents != 0 || stopping) return;
      Socket client(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!client) {
        // Out of descriptors: the others' connections end by their deadlines meanwhile.
        if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(100ms);
        continue;
      }
      connections.remove_if([this](Connection& c) {
        {
          const std::lock_guard held(lock);
          if (!*c.done) return false;
        }
        c.thread.join();
        return true;
      });
      if (!local_socket::PeerIsUs(client.Get()) || connections.size() >= kMostAtOnce) continue;
      auto done = std::make_shared<bool>(false);
      const int fd = client.Get();
      auto answer = [this, done, owned = std::make_shared<Socket>(std::move(client))] {
        Answer(*owned);
        const std::lock_guard held(lock);
        *done = true;
        *owned = Socket();
      };
      connections.push_back(Connection{std::thread(std::move(answer)), fd, done});
    }
  }
};

HolderRequests::HolderRequests(int listener) : impl_(std::make_unique<Impl>()) {
  impl_->listener = listener;
  if (::pipe2(impl_->wake, O_CLOEXEC) != 0) return;
  Impl* impl = impl_.get();
  impl_->accepting = std::thread([impl] { impl->Accept(); });
}

HolderRequests::~HolderRequests() {
  Stop();
}

void HolderRequests::SetRaise(Raise raise) {
  const std::lock_guard held(impl_->lock);
  impl_->raise = std::move(raise);
}

void HolderRequests::SetImport(Import import) {
  {
    const std::lock_guard held(impl_->lock);
    impl_->import = std::move(import);
  }
  impl_->changed.notify_all();
}

void HolderRequests::Stop() {
  Impl& s = *impl_;
  {
    const std::lock_guard held(s.lock);
    s.stopping = true;
  }
  s.changed.notify_all();
  if (s.wake[1] >= 0) {
    const char c = 0;
    if (::write(s.wake[1], &c, 1) < 0) {
    }
  }
  if (s.accepting.joinable()) s.accepting.join();
  {
    // A sender that stalls is not waited for.
    const std::lock_guard held(s.lock);
    for (const Impl::Connection& c : s.connections)
      if (!*c.done) ::shutdown(c.fd, SHUT_RDWR);
  }
  for (Impl::Connection& c : s.connections) c.thread.join();
  s.connections.clear();
  for (int& fd : s.wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}
