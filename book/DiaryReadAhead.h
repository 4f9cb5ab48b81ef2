// SPDX-License-Identifier: MIT
#pragma once
// The diary's three files read at start-up beside the making of the application and its windows
// (the engine's WorkBeside): the position, the notes and the appointments, in the order and exactly
// as the window's creation loads them, into values that the window then takes instead of reading.
// A step that failed keeps its error, for the window to show at that step.
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "book/AppointmentOrder.h"
#include "book/FileBase.h"
#include "book/KeptPart.h"
#include "book/PositionFile.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/engine/WorkBeside.h"

struct PositionRead {
  WindowPosition posicion;
  std::exception_ptr error;
};

struct NotesRead {
  std::optional<std::string> texto;
  KeptPart noLeido;
  NotesBase base;
  std::exception_ptr error;
};

// The four appointment lists as CargarCitas leaves them.
struct AppointmentsRead {
  TStrings futuras{kAppointmentOrder};
  TStrings pasadas{kAppointmentOrder};
  TStrings futurasVisibles;
  TStrings pasadasVisibles;
  KeptPart noLeido;
  AppointmentsBase base;
  bool hayPasadas = false;
  std::exception_ptr error;
};

class DiaryReadAhead {
 public:
  // Starts reading, in the current directory. The files' repairs must be done.
  DiaryReadAhead();
  // Waits for the reading (letting it go on to the end first).
  ~DiaryReadAhead();
  DiaryReadAhead(const DiaryReadAhead&) = delete;
  DiaryReadAhead& operator=(const DiaryReadAhead&) = delete;

  // The collator's locale is set (the application is made): the collator is made from now,
  // beside the reading, and the sort may run once it is. SettingsReady implies it.
  void CollationLocaleReady();
  // The locale settings and the collator's locale are set: what needs them may run now. Until
  // then the reading stops before its first use of them.
  void SettingsReady();

  // Each step's result, once, after the reading has ended (this waits for it, so only after
  // SettingsReady); nullptr when it was taken already, when the reading left it to the window or
  // could not be done beside (WorkBeside).
  std::unique_ptr<PositionRead> TakePosition();
  std::unique_ptr<NotesRead> TakeNotes();
  std::unique_ptr<AppointmentsRead> TakeAppointments();
  // Waits until the reading has ended; only after SettingsReady.
  void Wait();

 private:
  std::unique_ptr<PositionRead> position_ = std::make_unique<PositionRead>();
  std::unique_ptr<NotesRead> notes_ = std::make_unique<NotesRead>();
  std::unique_ptr<AppointmentsRead> appointments_ = std::make_unique<AppointmentsRead>();
  std::promise<void> settings_;
  bool settingsGiven_ = false;
  std::promise<void> collationLocale_;
  bool collationLocaleGiven_ = false;
  // Set once the collator of the settings is made.
  std::promise<void> collation_;
  WorkBeside collationBeside_;
  WorkBeside readingBeside_;
};
