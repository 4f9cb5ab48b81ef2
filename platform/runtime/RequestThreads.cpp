// SPDX-License-Identifier: MIT
#include "platform/runtime/RequestThreads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

using local_socket::Socket;
using namespace std::chrono_literals;

namespace {

// Connections answered at once (each on a thread that ends by its answer's deadlines); more are
// closed at their accept.
constexpr std::size_t kMostAtOnce = 64;

}  // namespace

struct RequestThreads::Impl {
  int listener;
  Answer answer;
  int wake[2] = {-1, -1};
  std::stop_source stopping;
  std::mutex lock;
  struct Connection {
    std::thread thread;
    int fd;
    // Set, and the connection closed, under the lock: Stop may cut off one not done yet.
    std::shared_ptr<bool> done;
  };
  std::list<Connection> connections;  // Touched by the accepting thread and Stop only.
  std::thread accepting;

  void Accept() {
    for (;;) {
      pollfd waits[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (waits[1].revents != 0 || stopping.stop_requested()) return;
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
      auto answering = [this, done, owned = std::make_shared<Socket>(std::move(client))] {
        answer(*owned, stopping.get_token());
        const std::lock_guard held(lock);
        *done = true;
        *owned = Socket();
      };
      connections.push_back(Connection{std::thread(std::move(answering)), fd, done});
    }
  }
};

RequestThreads::RequestThreads(int listener, Answer answer) : impl_(std::make_unique<Impl>()) {
  impl_->listener = listener;
  impl_->answer = std::move(answer);
  if (::pipe2(impl_->wake, O_CLOEXEC) != 0) return;
  Impl* impl = impl_.get();
  impl_->accepting = std::thread([impl] { impl->Accept(); });
}

RequestThreads::~RequestThreads() {
  Stop();
}

void RequestThreads::Stop() {
  Impl& s = *impl_;
  s.stopping.request_stop();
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
