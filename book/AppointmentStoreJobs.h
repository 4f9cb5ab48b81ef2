// SPDX-License-Identifier: MIT
#pragma once
// The appointment store's jobs, each in a file of its own behind the entry points of
// AppointmentStore.h: the load (AppointmentLoad.cpp), the plain save (AppointmentSave.cpp), the
// merged save (AppointmentMergedSave.cpp), the shown lines (AppointmentShownLines.cpp) and the
// reload after an addition (AppointmentReload.cpp).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "book/AppointmentStore.h"

// The longest description a shown line shows.
inline constexpr std::size_t kLongestShownDescription = 255;

// CargarCitas. base, when given, remembers what was read. waitForSettings, when given, waits
// until the locale settings and the collator's locale are set; it runs before the first thing
// that needs them (a key read by the full reading, the sort, the display dates), so a file of
// usual keys is read while they are still being set. waitForCollation, when given as well, waits
// only for the collator, which is all the sort needs: the sort then need not wait for the
// settings.
bool LoadAppointments(const AppointmentLists& lists, KeptPart& unread, AppointmentsBase* base,
                      const std::function<void()>& waitForSettings = {},
                      const std::function<void()>& waitForCollation = {});
// GuardarCitas of a file that nobody else changed since base (or without a base).
void SaveAppointments(const TStrings& upcoming, KeptPart& unread, AppointmentsBase* base);
// The write when another program changed the file: the merged lines in order, then what a load
// of the file now would keep unread. The lists take the result only once it is written.
void SaveMergedAppointments(const AppointmentLists& lists, KeptPart& unread,
                            AppointmentsBase& base);

// Line i of the shown list is the display line of line i of the hidden one.
void RebuildShownList(const TStrings& hidden, TStrings& shown);
// The display line of a stored line.
std::string ShownLineOf(std::string_view stored);
