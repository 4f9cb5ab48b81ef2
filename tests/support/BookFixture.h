// SPDX-License-Identifier: MIT
#pragma once
// The appointment book's tests: a scratch directory of their own, 5 March 2024 at noon, Spanish
// date settings and collation, and the values the window would hand over (the four appointment
// lists, the kept unread parts), with no window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "book/AppointmentOrder.h"
#include "book/AppointmentStore.h"
#include "book/KeptPart.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/TStrings.h"
#include "support/ScratchDir.h"

using Texts = std::vector<std::string>;

// The settings of a Spanish locale: day-month-year with "/", Spanish month and weekday names.
TFormatSettings SpanishFormatSettings();

// The lines of a list, as 1252 bytes.
Texts LinesOf(const TStrings& list);

class BookTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ScratchDir dir;
};

class AppointmentsTest : public BookTest {
 protected:
  AppointmentLists Listas() { return {upcoming, past, shownUpcoming, shownPast}; }
  // CargarCitas on these lists; counts the times it asked for "Hay citas caducadas".
  void Cargar();
  void Guardar() { GuardarCitas(upcoming, kept); }

  TStrings upcoming{kAppointmentOrder};
  TStrings past{kAppointmentOrder};
  TStrings shownUpcoming;
  TStrings shownPast;
  KeptPart kept;
  int pastNotices = 0;
};
