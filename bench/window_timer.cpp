// SPDX-License-Identifier: MIT
// Times a program's window by what the X server sees, with no polling: the program is started
// from here, its main window is known by its MapNotify and its first paint by XDamage, input is
// given through XTEST, and a screen update is the first damage inside a given rectangle.
//
//   window_timer start CLASS -- PROGRAM [ARGS...]
//       prints "map paint exit": ms from the start to the main window's MapNotify and to its
//       first paint, then ms from the close request (WM_DELETE_WINDOW) to the process's end.
//   window_timer add CLASS TEXT X,Y -- PROGRAM [ARGS...]
//       clicks the client point X,Y (the add button), types TEXT into the dialog that comes up
//       and prints "update exit": ms from the Return key to the first damage of the list.
//   window_timer delete CLASS X,Y -- PROGRAM [ARGS...]
//       clicks the list's first row, then the client point X,Y (the delete button), and prints
//       "update exit": ms from the click to the first damage of the list.
//
// The list is the rectangle TARVEL_LIST="x,y,w,h" in client coordinates (default: the main
// window's upcoming list). Everything runs on the DISPLAY of the environment, which should have a
// window manager; the program inherits the current directory and the environment.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The program under test, which a failure must not leave running.
pid_t underTest = 0;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "window_timer: %s\n", why.c_str());
  if (underTest > 0) {
    kill(underTest, SIGKILL);
    waitpid(underTest, nullptr, 0);
  }
  std::exit(2);
}

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Meets(int ox, int oy, int ow, int oh) const {
    return ox < x + w && x < ox + ow && oy < y + h && y < oy + oh;
  }
};

Rect ParseRect(const char* text) {
  Rect r;
  if (std::sscanf(text, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4) Fail("bad rectangle");
  return r;
}

std::pair<int, int> ParsePoint(const char* text) {
  int x = 0, y = 0;
  if (std::sscanf(text, "%d,%d", &x, &y) != 2) Fail(std::string("bad point ") + text);
  return {x, y};
}

class Display {
 public:
  Display() {
    conn_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn_)) Fail("cannot open the display");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(conn_, &xcb_damage_id);
    if (!damage || !damage->present) Fail("no DAMAGE extension");
    damageEvent_ = damage->first_event;
    std::free(
        xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr));
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(conn_, &xcb_test_id);
    if (!xtest || !xtest->present) Fail("no XTEST extension");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
    wmProtocols_ = Atom("WM_PROTOCOLS");
    wmDelete_ = Atom("WM_DELETE_WINDOW");
    activeWindow_ = Atom("_NET_ACTIVE_WINDOW");
    xcb_flush(conn_);
  }
  ~Display() { xcb_disconnect(conn_); }

  xcb_connection_t* conn() const { return conn_; }
  xcb_window_t root() const { return root_; }

  // One event, waiting at most until the deadline; nullptr when none came.
  std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> Next(Clock::time_point deadline) {
    for (;;) {
      if (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) return {e, &std::free};
      if (xcb_connection_has_error(conn_)) Fail("the display went away");
      const double left = MsBetween(Clock::now(), deadline);
      if (left <= 0) return {nullptr, &std::free};
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(xcb_get_file_descriptor(conn_), &fds);
      timeval tv{static_cast<long>(left / 1000), static_cast<long>(left * 1000) % 1000000};
      select(xcb_get_file_descriptor(conn_) + 1, &fds, nullptr, nullptr, &tv);
    }
  }

  bool IsDamage(const xcb_generic_event_t* e) const {
    return (e->response_type & 0x7F) == damageEvent_ + XCB_DAMAGE_NOTIFY;
  }

  // Follows a new top-level window: its map and its drawing. True when it was mapped already,
  // before its MapNotify could be asked for (a fast program on a busy machine).
  bool Watch(xcb_window_t w) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn_, w, XCB_CW_EVENT_MASK, &mask);
    xcb_damage_damage_t d = xcb_generate_id(conn_);
    xcb_damage_create(conn_, d, w, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    auto* attributes =
        xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, w), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    return mapped;
  }

  bool HasClass(xcb_window_t w, const std::string& cls) {
    auto* reply = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    if (!reply) return false;
    const char* v = static_cast<const char*>(xcb_get_property_value(reply));
    const int n = xcb_get_property_value_length(reply);
    bool found = false;
    for (int i = 0; i < n; i += static_cast<int>(std::strlen(v + i)) + 1) {
      if (cls == std::string(v + i, strnlen(v + i, static_cast<std::size_t>(n - i)))) found = true;
    }
    std::free(reply);
    return found;
  }

  void Close(xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = wmProtocols_;
    m.data.data32[0] = wmDelete_;
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(conn_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(conn_);
  }

  // Asks the window manager to raise and focus the window, as a click on it would.
  void Activate(xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = activeWindow_;
    m.data.data32[0] = 2;  // from a pager: the window manager obeys
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(conn_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(conn_);
  }

  std::pair<int, int> OnScreen(xcb_window_t w, int x, int y) {
    auto* r = xcb_translate_coordinates_reply(
        conn_,
        xcb_translate_coordinates(conn_, w, root_, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y)),
        nullptr);
    if (!r) Fail("cannot place a point of the window");
    const std::pair<int, int> p{r->dst_x, r->dst_y};
    std::free(r);
    return p;
  }

  void MovePointer(int x, int y) {
    xcb_test_fake_input(conn_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    xcb_flush(conn_);
  }
  void Button(bool press) {
    xcb_test_fake_input(conn_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    xcb_flush(conn_);
  }
  void Key(uint8_t code, bool shift) {
    if (shift) xcb_test_fake_input(conn_, XCB_KEY_PRESS, ShiftCode(), 0, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(conn_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(conn_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (shift) xcb_test_fake_input(conn_, XCB_KEY_RELEASE, ShiftCode(), 0, XCB_NONE, 0, 0, 0);
    xcb_flush(conn_);
  }

  // The key code and shift state that give a keysym (Latin-1 keysyms are the characters).
  std::pair<uint8_t, bool> CodeOf(uint32_t keysym) {
    LoadKeyboard();
    auto it = codes_.find(keysym);
    if (it == codes_.end()) Fail("no key gives keysym " + std::to_string(keysym));
    return it->second;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!r) Fail(std::string("no atom ") + name);
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
  }
  void LoadKeyboard() {
    if (!codes_.empty()) return;
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    auto* r = xcb_get_keyboard_mapping_reply(
        conn_,
        xcb_get_keyboard_mapping(conn_, static_cast<uint8_t>(first), static_cast<uint8_t>(count)),
        nullptr);
    if (!r) Fail("no keyboard mapping");
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    const int per = r->keysyms_per_keycode;
    for (int k = 0; k < count; ++k) {
      for (int level = 0; level < std::min(per, 2); ++level) {
        const uint32_t s = syms[k * per + level];
        if (s && !codes_.count(s)) codes_[s] = {static_cast<uint8_t>(first + k), level == 1};
      }
    }
    std::free(r);
  }
  uint8_t ShiftCode() { return CodeOf(0xFFE1).first; }  // Shift_L

  xcb_connection_t* conn_;
  xcb_window_t root_;
  uint8_t damageEvent_ = 0;
  xcb_atom_t wmProtocols_ = 0, wmDelete_ = 0, activeWindow_ = 0;
  std::map<uint32_t, std::pair<uint8_t, bool>> codes_;
};

// The program under test and the windows it shows.
class Session {
 public:
  Session(Display& x, std::string cls, char** argv) : x_(x), cls_(std::move(cls)) {
    started_ = Clock::now();
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv, environ) != 0) {
      Fail(std::string("cannot start ") + argv[0]);
    }
    underTest = pid_;
  }

  Clock::time_point started() const { return started_; }

  // Waits for the next window of the class that is not yet known to map; returns it and when.
  std::pair<xcb_window_t, Clock::time_point> WaitForNewWindow() {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
      auto e = x_.Next(std::min(deadline, Clock::now() + std::chrono::milliseconds(100)));
      if (!e && waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = underTest = 0;
        Fail("the program ended before its window came up");
      }
      if (!e && Clock::now() < deadline) continue;
      if (!e) Fail("no window of class " + cls_ + " came up within 60 s");
      const auto now = Clock::now();
      if (auto found = Handle(e.get(), now)) return {*found, now};
    }
  }

  // Waits until the window's first drawing.
  Clock::time_point WaitForPaint(xcb_window_t w) {
    if (auto it = firstPaint_.find(w); it != firstPaint_.end()) return it->second;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
      auto e = x_.Next(deadline);
      if (!e) Fail("the window was never drawn");
      const auto now = Clock::now();
      Handle(e.get(), now);
      if (auto it = firstPaint_.find(w); it != firstPaint_.end()) return it->second;
    }
  }

  // Waits until the window has drawn nothing for the given time.
  void WaitForQuiet(std::chrono::milliseconds quiet) {
    auto until = Clock::now() + quiet;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until) {
      if (Clock::now() > deadline) Fail("the windows never stopped drawing");
      auto e = x_.Next(until);
      if (!e) continue;
      const auto now = Clock::now();
      Handle(e.get(), now);
      if (x_.IsDamage(e.get())) until = now + quiet;
    }
  }

  // Waits for drawing into the window inside the rectangle (client coordinates).
  Clock::time_point WaitForDamage(xcb_window_t w, const Rect& area) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
      auto e = x_.Next(deadline);
      if (!e) Fail("the list was not drawn again within 60 s");
      const auto now = Clock::now();
      Handle(e.get(), now);
      if (!x_.IsDamage(e.get())) continue;
      auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(e.get());
      if (d->drawable == w && area.Meets(d->area.x, d->area.y, d->area.width, d->area.height)) {
        return now;
      }
    }
  }

  // Waits until the window is unmapped.
  void WaitForUnmap(xcb_window_t w) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!unmapped_.count(w)) {
      auto e = x_.Next(deadline);
      if (!e) Fail("the dialog stayed on screen");
      Handle(e.get(), Clock::now());
    }
  }

  // Asks the window to close; returns the ms until the process ended.
  double CloseAndWait(xcb_window_t w) {
    const auto asked = Clock::now();
    x_.Close(w);
    int status = 0;
    // The X connection needs no reading meanwhile: nothing more is measured.
    if (waitpid(pid_, &status, 0) != pid_) Fail("lost the program");
    const auto ended = Clock::now();
    pid_ = underTest = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the program did not exit with 0");
    return MsBetween(asked, ended);
  }

  ~Session() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  std::optional<xcb_window_t> Handle(const xcb_generic_event_t* e, Clock::time_point now) {
    switch (e->response_type & 0x7F) {
      case XCB_CREATE_NOTIFY: {
        auto* c = reinterpret_cast<const xcb_create_notify_event_t*>(e);
        // A window mapped before it could be watched counts from now: late, never lost.
        if (c->parent == x_.root() && x_.Watch(c->window) && x_.HasClass(c->window, cls_)) {
          std::fprintf(stderr, "window_timer: a window was mapped before it was watched\n");
          known_[c->window] = now;
          return c->window;
        }
        break;
      }
      case XCB_MAP_NOTIFY: {
        auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
        if (m->event == m->window && !known_.count(m->window) && x_.HasClass(m->window, cls_)) {
          known_[m->window] = now;
          return m->window;
        }
        break;
      }
      case XCB_UNMAP_NOTIFY: {
        auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
        unmapped_[u->window] = now;
        break;
      }
      default:
        if (x_.IsDamage(e)) {
          auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
          if (known_.count(d->drawable) && !firstPaint_.count(d->drawable)) {
            firstPaint_[d->drawable] = now;
          }
        }
    }
    return std::nullopt;
  }

  Display& x_;
  std::string cls_;
  pid_t pid_ = 0;
  Clock::time_point started_;
  std::map<xcb_window_t, Clock::time_point> known_, firstPaint_, unmapped_;
};

char** ProgramArgs(int argc, char** argv, int from) {
  if (from >= argc || std::strcmp(argv[from], "--") != 0 || from + 1 >= argc) {
    Fail("usage: see the head of bench/window_timer.cpp");
  }
  return argv + from + 1;
}

void Click(Display& x, xcb_window_t w, std::pair<int, int> at) {
  const auto [sx, sy] = x.OnScreen(w, at.first, at.second);
  x.MovePointer(sx, sy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: see the head of bench/window_timer.cpp");
  const std::string mode = argv[1];
  const std::string cls = argv[2];
  const Rect list =
      ParseRect(std::getenv("TARVEL_LIST") ? std::getenv("TARVEL_LIST") : "27,230,466,132");
  const auto quiet = std::chrono::milliseconds(250);
  Display x;

  if (mode == "start") {
    Session s(x, cls, ProgramArgs(argc, argv, 3));
    const auto [w, mapped] = s.WaitForNewWindow();
    const auto painted = s.WaitForPaint(w);
    s.WaitForQuiet(quiet);
    const double exitMs = s.CloseAndWait(w);
    std::printf("%.2f %.2f %.2f\n", MsBetween(s.started(), mapped), MsBetween(s.started(), painted),
                exitMs);
    return 0;
  }

  if (mode == "add" && argc > 4) {
    const std::string text = argv[3];
    const auto button = ParsePoint(argv[4]);
    Session s(x, cls, ProgramArgs(argc, argv, 5));
    const auto [w, mapped] = s.WaitForNewWindow();
    s.WaitForPaint(w);
    x.Activate(w);
    s.WaitForQuiet(quiet);
    Click(x, w, button);
    s.WaitForQuiet(quiet);  // the button lights up under the pointer
    x.Button(true);
    x.Button(false);
    const auto [dialog, shown] = s.WaitForNewWindow();
    s.WaitForPaint(dialog);
    x.Activate(dialog);
    s.WaitForQuiet(quiet);
    for (const char c : text) {
      const auto [code, shift] = x.CodeOf(c == ' ' ? 0x20u : static_cast<unsigned char>(c));
      x.Key(code, shift);
    }
    s.WaitForQuiet(quiet);
    const auto [enter, noShift] = x.CodeOf(0xFF0D);  // Return
    const auto pressed = Clock::now();
    x.Key(enter, noShift);
    s.WaitForUnmap(dialog);
    const auto updated = s.WaitForDamage(w, list);
    s.WaitForQuiet(quiet);
    const double exitMs = s.CloseAndWait(w);
    std::printf("%.2f %.2f\n", MsBetween(pressed, updated), exitMs);
    return 0;
  }

  if (mode == "delete" && argc > 3) {
    const auto button = ParsePoint(argv[3]);
    Session s(x, cls, ProgramArgs(argc, argv, 4));
    const auto [w, mapped] = s.WaitForNewWindow();
    s.WaitForPaint(w);
    x.Activate(w);
    s.WaitForQuiet(quiet);
    Click(x, w, {list.x + 60, list.y + 6});  // the first row
    x.Button(true);
    x.Button(false);
    s.WaitForQuiet(quiet);
    Click(x, w, button);
    s.WaitForQuiet(quiet);
    const auto pressed = Clock::now();
    x.Button(true);
    x.Button(false);
    const auto updated = s.WaitForDamage(w, list);
    s.WaitForQuiet(quiet);
    const double exitMs = s.CloseAndWait(w);
    std::printf("%.2f %.2f\n", MsBetween(pressed, updated), exitMs);
    return 0;
  }
  Fail("usage: see the head of bench/window_timer.cpp");
}
