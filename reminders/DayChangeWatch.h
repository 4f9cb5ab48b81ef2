// SPDX-License-Identifier: MIT
#pragma once
// Tells when the local date changes while the program runs: at midnight, on a resume from
// suspend past midnight, and when the clock is set. A real-time timer at the next midnight,
// which the system fires on resume and cancels when the clock is set, wakes it; the date itself
// is read from the program's clock (Date), so tests move the day through its seam.
#include <QObject>
#include <QTimer>

#include "platform/runtime/DateTime.h"

class QSocketNotifier;

class DayChangeWatch : public QObject {
  Q_OBJECT

 public:
  explicit DayChangeWatch(QObject* parent = nullptr);
  ~DayChangeWatch() override;

  // Reads the date: DayChanged when it is not the one last seen. The timer calls it.
  void Check();

 signals:
  void DayChanged();

 private:
  void ArmForNextMidnight();
  void Woken();

  TDateTime day_;
  int timer_ = -1;  // timerfd, or -1 where the system has none
  QSocketNotifier* notifier_ = nullptr;
  QTimer poll_;  // without a timerfd: a look at the clock each minute
};
