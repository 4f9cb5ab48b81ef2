// SPDX-License-Identifier: MIT
#include "DiaryStartup.h"

#include "book/DiaryFiles.h"
#include "platform/controls/Application.h"
#include "ui/Tarvel.h"
#include "ui/TarvelFiles.h"

DiaryStartup::DiaryStartup(int& argc, char** argv)
    : repairs_(RepairDiaryFiles()),
      // The collator's locale is the application's: the collator is made as soon as it exists.
      platform_(argc, argv, [this] { reading_.CollationLocaleReady(); }) {
  reading_.SettingsReady();
}

void DiaryStartup::CreateMainWindow() {
  // A box's loop may take a change of the locale settings, which the reading uses.
  if (!repairs_.empty()) reading_.Wait();
  for (const std::exception_ptr& error : repairs_)
    Application.Guard([&error] { std::rethrow_exception(error); });
  UseDiaryReadAhead(&reading_);
  Application.CreateForm(frmTarvel);
  UseDiaryReadAhead(nullptr);
}
