// SPDX-License-Identifier: MIT
#pragma once
// The main window on screen and active, with the About window, a diary of one past and one
// upcoming appointment, the calendar on the upcoming one's day and the past one selected; and the
// window's commands as a table: what each asks and does, to start from its button, its key or an
// assistive tool.
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "support/MainWindowFixture.h"
#include "ui/frmAcercaDe.h"

// What a command could change, to show that one did not run.
struct WindowState {
  TDateTime date;
  std::string caption;
  int height;
  Texts upcoming;
  Texts past;
  int upcomingSelected;
  std::size_t questions;
  int aboutShowings;
  friend bool operator==(const WindowState&, const WindowState&) = default;
  friend void PrintTo(const WindowState& s, std::ostream* os);
};

class ShownWindowTest : public MainWindowTest {
 public:
  TfrmTarvel& W() { return *window; }
  Texts Upcoming() const { return Lines(window->lstCalendario); }
  Texts Past() const { return Lines(window->lstCalendarioViejo); }
  WindowState State() const;

  // Answers of the input dialog, in turn, and the prompts it was shown with.
  std::deque<std::optional<std::string>> answers;
  Texts prompts;
  // Each showing of the About window is counted and closed at once, after whileAboutUp ran in it.
  int aboutShowings = 0;
  std::function<void()> whileAboutUp;

 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<TfrmAcerca> about;
  std::unique_ptr<QObject> aboutWatcher;
};

struct WindowCommand {
  const char* name;
  TSpeedButton TfrmTarvel::*button;
  const char* key;  // as the README writes it, in Qt's portable form
  bool onlyInList;  // the key works only while the upcoming list has the focus
  std::function<void(ShownWindowTest&)> arrange;
  std::function<void(ShownWindowTest&)> expectRan;
};

const std::vector<WindowCommand>& WindowCommands();
