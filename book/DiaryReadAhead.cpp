// SPDX-License-Identifier: MIT
#include "book/DiaryReadAhead.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "book/AppointmentStore.h"
#include "book/NotesFile.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/engine/Engine.h"

namespace {

template <class Step>
void RunStep(std::exception_ptr& error, Step step) {
  try {
    step();
  } catch (...) {
    error = std::current_exception();
  }
}

// A diary of up to about a quarter of a million lines is read ahead; a larger one is read by the
// window as before (the engine's readAheadBytes says why).
bool AppointmentsToReadAhead() {
  std::error_code noSize;
  const std::uintmax_t bytes = std::filesystem::file_size(kAppointmentsFile, noSize);
  return noSize || CurrentEngine().ReadsAhead(bytes);
}

}  // namespace

DiaryReadAhead::DiaryReadAhead() {
  // The lists are made here, before the application exists.
  CurrentEngine().PrepareHeapForLargeLists();
  std::shared_future<void> settings = settings_.get_future().share();
  std::shared_future<void> collation = collation_.get_future().share();
  std::shared_future<void> collationLocale = collationLocale_.get_future().share();
  if (!AppointmentsToReadAhead()) appointments_.reset();
  try {
    // The collator takes as long to make as many lines take to read: it is made beside the
    // reading as soon as its locale is set, which is before the rest of the settings.
    collationBeside_ = WorkBeside([this, collationLocale] {
      collationLocale.wait();
      if (!appointments_) return;
      try {
        const CollationAhead made;
      } catch (...) {
        // The sort makes it when it needs it, and reports what stops it then.
      }
      collation_.set_value();
    });
    readingBeside_ = WorkBeside([this, settings, collation] {
      PositionRead& p = *position_;
      RunStep(p.error, [&] { CargarPosicion(p.posicion); });
      NotesRead& n = *notes_;
      RunStep(n.error, [&] { CargarNotas(n.texto, n.noLeido, n.base); });
      if (!appointments_) return;
      AppointmentsRead& c = *appointments_;
      RunStep(c.error, [&] {
        c.hayPasadas = CargarCitas(
            {c.futuras, c.pasadas, c.futurasVisibles, c.pasadasVisibles}, c.noLeido, c.base,
            [&] {
              settings.wait();
              collation.wait();
            },
            [&collation] { collation.wait(); });
      });
    });
  } catch (const std::system_error&) {
    // Nothing beside: the window reads its files itself, and the collator is not made before its
    // locale is set.
    position_.reset();
    notes_.reset();
    appointments_.reset();
    SettingsReady();
    collationBeside_.Wait();
  }
}

DiaryReadAhead::~DiaryReadAhead() {
  SettingsReady();
  Wait();
}

void DiaryReadAhead::CollationLocaleReady() {
  if (collationLocaleGiven_) return;
  collationLocaleGiven_ = true;
  collationLocale_.set_value();
}

void DiaryReadAhead::SettingsReady() {
  CollationLocaleReady();
  if (settingsGiven_) return;
  settingsGiven_ = true;
  settings_.set_value();
}

void DiaryReadAhead::Wait() {
  readingBeside_.Wait();
  collationBeside_.Wait();
}

std::unique_ptr<PositionRead> DiaryReadAhead::TakePosition() {
  Wait();
  return std::move(position_);
}

std::unique_ptr<NotesRead> DiaryReadAhead::TakeNotes() {
  Wait();
  return std::move(notes_);
}

std::unique_ptr<AppointmentsRead> DiaryReadAhead::TakeAppointments() {
  Wait();
  return std::move(appointments_);
}
