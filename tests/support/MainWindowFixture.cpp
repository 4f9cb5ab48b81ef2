#include "support/MainWindowFixture.h"

#include "platform/Application.h"
#include "platform/CodePage1252.h"
#include "platform/Collation.h"
#include "platform/DateTime.h"
#include "platform/FileFaults.h"
#include "platform/FormatSettings.h"

TFormatSettings SpanishFormatSettings() {
  TFormatSettings s;
  s.DateSeparator = '/';
  s.ShortDateFormat = "dd/mm/yyyy";
  s.LongMonthNames = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                      "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  s.ShortDayNames = {"dom", "lun", "mar", Ansi("mié"), "jue", "vie", Ansi("sáb")};
  return s;
}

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
  SetMessageBoxAnswerer({});
  ClearFileFaults();
  SetClockForTesting(std::nullopt);
  FormatSettings = TFormatSettings{};
  SetCollationLocale("");
}

std::vector<std::string> MainWindowTest::LinesOf(const TListBox& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Items.Count(); ++i) lines.push_back(list.Items[i]);
  return lines;
}

std::vector<std::string> MainWindowTest::MessageTexts() const {
  std::vector<std::string> texts;
  for (const auto& m : messages) texts.push_back(m.text);
  return texts;
}
