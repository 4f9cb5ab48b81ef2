// SPDX-License-Identifier: MIT
#include "icalendar/EventZones.h"

#include <QDateTime>
#include <ctime>

using namespace std::chrono;

// The default constructor leaves no file zone and an invalid system zone, which OffsetAt answers
// with 0. One static object serves the whole program, so pointers to it stay valid.
const EventZone& EventZone::Utc() {
  static const EventZone utc;
  return utc;
}

seconds EventZone::OffsetAt(sys_seconds instant) const {
  if (file_ != nullptr) {
    icaltimetype utc =
        icaltime_from_timet_with_zone(static_cast<std::time_t>(instant.time_since_epoch().count()),
                                      0, icaltimezone_get_utc_timezone());
    int daylight = 0;
    return seconds(icaltimezone_get_utc_offset_of_utc_time(file_, &utc, &daylight));
  }
  if (!system_.isValid()) return seconds(0);
  return seconds(system_.offsetFromUtc(
      QDateTime::fromSecsSinceEpoch(instant.time_since_epoch().count(), QTimeZone::utc())));
}

sys_seconds EventZone::InstantOf(local_seconds wall) const {
  const sys_seconds asUtc(wall.time_since_epoch());
  // A zone changes its clocks at most once within a day on either side of any wall clock.
  const seconds before = OffsetAt(asUtc - days(1));
  const seconds after = OffsetAt(asUtc + days(1));
  const sys_seconds early = asUtc - before;
  const sys_seconds late = asUtc - after;
  // An offset fits only if the zone really has it at the instant it leads to. In Madrid on 31
  // March 2024 the clocks skip 02:30: +1 h leads to 01:30 UTC, already at +2 h, and +2 h leads to
  // 00:30 UTC, still at +1 h, so neither fits.
  const bool earlyShown = OffsetAt(early) == before;
  const bool lateShown = OffsetAt(late) == after;
  // On 27 October 2024 Madrid shows 02:30 twice, at 00:30 and 01:30 UTC; the smaller is the first
  // showing.
  if (earlyShown && lateShown) return std::min(early, late);
  if (lateShown) return late;
  // Shown with the offset before the change, or skipped by it: the offset before.
  return early;
}

ZoneTable::ZoneTable(const std::string& vtimezones) {
  // Text that is not empty must end in a line break, or END:VCALENDAR would join its last line.
  const std::string text = "BEGIN:VCALENDAR\r\n" + vtimezones + "END:VCALENDAR\r\n";
  calendar_.reset(icalparser_parse_string(text.c_str()));
}

const EventZone* ZoneTable::Find(std::string_view tzid) {
  if (const auto known = zones_.find(tzid); known != zones_.end()) return known->second.get();
  if (unknown_.count(tzid)) return nullptr;
  const std::string name(tzid);
  std::unique_ptr<EventZone> zone;
  // The file's own definition wins over a system zone of the same name.
  icaltimezone* file =
      calendar_ ? icalcomponent_get_timezone(calendar_.get(), name.c_str()) : nullptr;
  if (file != nullptr) {
    zone = std::make_unique<EventZone>(file);
  } else if (const QByteArray id = QByteArray::fromStdString(name);
             QTimeZone::isTimeZoneIdAvailable(id)) {
    zone = std::make_unique<EventZone>(QTimeZone(id));
  } else if (const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id); !iana.isEmpty()) {
    // Desktop mail programs write Windows' own zone names without a VTIMEZONE.
    zone = std::make_unique<EventZone>(QTimeZone(iana));
  }
  if (!zone) {
    // Kept so that a name is searched for once and counted once, however many events use it.
    unknown_.insert(name);
    return nullptr;
  }
  return zones_.emplace(name, std::move(zone)).first->second.get();
}
