// SPDX-License-Identifier: MIT
#include "HolderRequests.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <future>
#include <mutex>
#include <stop_token>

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
constexpr std::size_t kAnswerSize = sizeof kRaised - 1;
constexpr std::size_t kMaxAnswerLine = 8192;
// The name a sender gives its calendar, for the answer's words.
constexpr std::size_t kMaxNameSize = 4096;
// A request names what it asks at once, or its connection goes.
constexpr auto kRequestWait = 2s;
// A calendar's bytes come as fast as a local socket carries them; a sender that stalls is cut off.
constexpr std::size_t kBytesPerSecondAtLeast = std::size_t{8} << 20;

std::mutex& Handoff() {
  static std::mutex handoff;
  return handoff;
}

void Send(const Socket& client, std::string answer) {
  answer += '\n';
  local_socket::SendAll(client.Get(), answer.data(), answer.size(), Clock::now() + 2s);
}

}  // namespace

bool AskHolder::ToRaise(std::chrono::milliseconds wait) const {
  const auto deadline = Clock::now() + wait;
  const Socket s = folder_.ReachHolder(deadline);
  if (!s || !local_socket::SendAll(s.Get(), kRaise, kMessageSize, deadline)) return false;
  char answer[kAnswerSize];
  return local_socket::ReadExactly(s.Get(), answer, sizeof answer, deadline) &&
         std::memcmp(answer, kRaised, kAnswerSize) == 0;
}

std::optional<std::string> AskHolder::ToImport(std::string_view calendar, std::string_view name,
                                               std::chrono::milliseconds wait) const {
  const auto deadline = Clock::now() + wait;
  // A holder that does not listen is not waited for: the caller asked HolderListens first.
  const Socket s = folder_.ReachHolder(Clock::now());
  if (!s) return std::nullopt;
  // The name goes on one line of its own, cut short and without line breaks.
  std::string label(name.substr(0, kMaxNameSize));
  for (char& c : label)
    if (c == '\n') c = ' ';
  const std::string header = kImport + std::to_string(calendar.size()) + "\n" + label + "\n";
  if (!local_socket::SendAll(s.Get(), header.data(), header.size(), deadline) ||
      !local_socket::SendAll(s.Get(), calendar.data(), calendar.size(), deadline))
    return std::nullopt;
  std::string answer;
  if (!local_socket::ReadLine(s.Get(), answer, kMaxAnswerLine, deadline)) return std::nullopt;
  return answer;
}

// What the answers share with the folder's threads, which may outlive this object's owner by the
// time they take to stop.
struct HolderAnswers::State {
  std::mutex lock;
  std::condition_variable_any changed;
  Raise raise;
  Import import;

  // Runs work in the event loop and waits for its result, until the answering stops.
  template <class Result>
  static std::optional<Result> InEventLoop(std::function<Result()> work, std::stop_token stopping) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || stopping.stop_requested()) return std::nullopt;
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
    while (!stopping.stop_requested()) {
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

  void Answer(const Socket& client, std::stop_token stopping) {
    const auto deadline = Clock::now() + kRequestWait;
    char message[kMessageSize];
    if (!local_socket::ReadExactly(client.Get(), message, sizeof message, deadline)) return;
    if (std::memcmp(message, kRaise, kMessageSize) == 0) {
      Raise doRaise;
      {
        const std::lock_guard held(lock);
        doRaise = raise;
      }
      if (!doRaise || !InEventLoop<bool>(
                          [doRaise] {
                            doRaise();
                            return true;
                          },
                          stopping))
        return;
      local_socket::SendAll(client.Get(), kRaised, kAnswerSize, Clock::now() + 2s);
      return;
    }
    if (std::memcmp(message, kImport, kMessageSize) == 0) AnswerImport(client, deadline, stopping);
  }

  void AnswerImport(const Socket& client, Clock::time_point deadline, std::stop_token stopping) {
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
      if (!changed.wait(held, stopping, [this] { return static_cast<bool>(import); })) return;
      doImport = import;
    }
    std::function<std::string()> inLoop;
    try {
      inLoop = doImport(std::move(calendar), std::move(name));
    } catch (const std::exception& error) {
      // No room to read it, say: the window goes on, and the sender is told.
      Send(client, std::string("1no se ha podido leer el calendario (") + error.what() +
                       "); el diario no ha cambiado.");
      return;
    }
    if (const std::optional<std::string> answer = InEventLoop(std::move(inLoop), stopping))
      Send(client, *answer);
  }
};

HolderAnswers::HolderAnswers(DiaryFolder& folder)
    : folder_(folder), state_(std::make_shared<State>()) {}

HolderAnswers::~HolderAnswers() {
  StopAnswering();
}

void HolderAnswers::AnswerRaiseRequests(Raise raise) {
  {
    const std::lock_guard held(state_->lock);
    state_->raise = std::move(raise);
  }
  folder_.AnswerRequests([state = state_](const Socket& client, std::stop_token stopping) {
    state->Answer(client, std::move(stopping));
  });
}

void HolderAnswers::AnswerImportRequests(Import import) {
  {
    const std::lock_guard held(state_->lock);
    state_->import = std::move(import);
  }
  state_->changed.notify_all();
}

void HolderAnswers::StopAnswering() {
  folder_.StopAnswering();
}
