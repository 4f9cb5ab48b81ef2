// SPDX-License-Identifier: MIT
#pragma once
// What the user asked for on the command line. A start with no option opens the window on the
// current folder's diary; every other option is named here, with its Spanish usage text.
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct CommandLine {
  enum class Action {
    OpenWindow,     // no option: the diary's window
    PrintHelp,      // -h, --help
    PrintVersion,   // -v, --version
    Export,         // --export FILE|-
    Import,         // --import FILE
    Notify,         // --notify
    NotifyAtLogin,  // --notify-at-login=yes|no
    Remind,         // --remind [--remind-before=MIN]
    SyncSetup,      // --sync-setup URL USER
    Sync,           // --sync [--force]
    SyncOff,        // --sync-off
    OpenCalendar,   // a calendar file alone: the desktop's "Open with"
  };
  Action action = Action::OpenWindow;
  // -C DIR: the diary of that folder, as if started there; --home: the home folder's, as the
  // desktop's menu opens it; empty: the current folder.
  std::string directory;
  // The file of --export, --import or OpenCalendar, made absolute against the folder the program
  // was started in ("-" for standard output with --export stays "-").
  std::string file;
  // --notify-at-login: yes or no.
  bool notifyAtLogin = true;
  // --remind-before=MIN: minutes before an appointment's time (with --remind, or kept in the
  // log-in entry with --notify-at-login=yes).
  std::optional<int> remindBefore;
  // --sync-setup URL USER.
  std::string syncUrl;
  std::string syncUser;
  // --sync --force: go ahead although one side has lost every synced event at once.
  bool force = false;
  // The arguments the toolkit takes for itself (-platform NAME, -display NAME, ...), passed on
  // to it untouched and in order, the program's name first.
  std::vector<std::string> toolkitArguments;
};

// Why the command line could not be taken, in one line, in Spanish.
struct CommandLineError {
  std::string message;
};

std::variant<CommandLine, CommandLineError> ParseCommandLine(int argc, char** argv);

// The usage text printed by --help, ending in a newline.
std::string UsageText();
// The hint printed after a command-line error.
std::string UsageHint();
