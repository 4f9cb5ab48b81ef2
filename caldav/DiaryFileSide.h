// SPDX-License-Identifier: MIT
#pragma once
// The diary's side of a sync from the command line: "Calendario.ddt" of the current folder, read
// and written by the appointment store's own routines, so a write is atomic, merged with any
// change another program made meanwhile, and keeps what a load could not read. Past appointments
// stay in the file: the sync is no reason to let them go.
#include "book/AppointmentOrder.h"
#include "book/FileBase.h"
#include "book/KeptPart.h"
#include "caldav/CalendarSync.h"
#include "platform/runtime/TStrings.h"

class DiaryFileSide : public DiarySide {
 public:
  std::vector<std::string> Lines() override;
  void Change(const std::vector<std::size_t>& removed,
              const std::vector<std::string>& added) override;

 private:
  TStrings all_{kAppointmentOrder};
  KeptPart kept_;
  AppointmentsBase base_;
};
