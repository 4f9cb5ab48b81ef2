// SPDX-License-Identifier: MIT
#include "support/MainWindowFixture.h"

#include "platform/controls/Application.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/FormatSettings.h"

// Puts the process-wide clock, format settings, collation and message box answerer in place before
// the window is built, so that its construction already runs under them. Each message box is
// recorded in messages and answered with 1. TearDown destroys the window first and then puts the
// shared settings back, so nothing carries over into the next test.
void MainWindowTest::SetUp() {
  SetClockForTesting(EncodeDate(2024, 3, 5) + 0.5);
  FormatSettings = SpanishFormatSettings();
  SetCollationLocale("es_ES");
  SetMessageBoxAnswerer(
      [this](const std::string& text, const std::string& caption, unsigned style) {
        messages.push_back({text, caption, style});
        return 1;
      });
  window = std::make_unique<TfrmTarvel>();
  frmTarvel = window.get();
}

void MainWindowTest::TearDown() {
  window.reset();
  frmTarvel = nullptr;
  // The answerer captured this fixture, so it must go before the fixture does.
  SetMessageBoxAnswerer({});
  ClearFileFaults();
  SetClockForTesting(std::nullopt);
  FormatSettings = TFormatSettings{};
  SetCollationLocale("");
}

std::vector<std::string> MainWindowTest::LinesOf(const TListBox& list) {
  return ::LinesOf(list.Items);
}

std::vector<std::string> MainWindowTest::MessageTexts() const {
  std::vector<std::string> texts;
  for (const auto& m : messages) texts.push_back(m.text);
  return texts;
}
