// SPDX-License-Identifier: MIT
#include "support/BookFixture.h"

#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileFaults.h"

// Gives the book's tests a fixed clock, Spanish formats and Spanish collation, all process-wide
// state that SetUp sets and TearDown puts back, so nothing carries over into the next test.
TFormatSettings SpanishFormatSettings() {
  TFormatSettings s;
  s.DateSeparator = '/';
  s.ShortDateFormat = "dd/mm/yyyy";
  s.LongMonthNames = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                      "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  // The week starts on Sunday; the accented names go through Ansi because the lists hold 1252
  // bytes.
  s.ShortDayNames = {"dom", "lun", "mar", Ansi("mié"), "jue", "vie", Ansi("sáb")};
  return s;
}

Texts LinesOf(const TStrings& list) {
  Texts lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

void BookTest::SetUp() {
  SetClockForTesting(EncodeDate(2024, 3, 5) + 0.5);
  FormatSettings = SpanishFormatSettings();
  SetCollationLocale("es_ES");
}

void BookTest::TearDown() {
  ClearFileFaults();
  SetClockForTesting(std::nullopt);
  FormatSettings = TFormatSettings{};
  SetCollationLocale("");
}

void AppointmentsTest::Cargar() {
  // A load that throws leaves the count as it was.
  if (CargarCitas(Listas(), kept)) ++pastNotices;
}
