// SPDX-License-Identifier: MIT
#pragma once
// Where an event's times are: the zones its TZIDs name, found in the file's own VTIMEZONEs, in
// the system's zone database, or under a Windows zone name, and the instant a wall clock means
// in one of them.
#include <libical/ical.h>

#include <QTimeZone>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

class EventZone {
 public:
  static const EventZone& Utc();
  explicit EventZone(QTimeZone system) : system_(std::move(system)) {}
  explicit EventZone(icaltimezone* file) : file_(file) {}

  // How far the zone's clocks are ahead of UTC at an instant.
  std::chrono::seconds OffsetAt(std::chrono::sys_seconds instant) const;
  // The instant a wall clock of the zone means. A time that the clocks skip (the hour of a
  // change to summer time) is read with the offset before the change, and a time they show twice
  // is its first showing (RFC 5545 3.3.5).
  std::chrono::sys_seconds InstantOf(std::chrono::local_seconds wall) const;

 private:
  EventZone() = default;
  QTimeZone system_;
  icaltimezone* file_ = nullptr;  // owned by the table's calendar
};

class ZoneTable {
 public:
  // vtimezones: the file's VTIMEZONE components, as text.
  explicit ZoneTable(const std::string& vtimezones);
  ZoneTable(const ZoneTable&) = delete;
  ZoneTable& operator=(const ZoneTable&) = delete;

  // The zone a TZID names; nullptr when nothing knows it (it is then counted).
  const EventZone* Find(std::string_view tzid);
  // How many different TZIDs nothing knew.
  std::size_t Unknown() const { return unknown_.size(); }

 private:
  Component calendar_;
  std::map<std::string, std::unique_ptr<EventZone>, std::less<>> zones_;
  std::set<std::string, std::less<>> unknown_;
};
