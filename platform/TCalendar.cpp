/*
 * Keeps a calendar's date and first weekday in a heap State that the widget points to through a
 * dynamic property, so the accessors reach it from the widget alone.
 */
#include "platform/TCalendar.h"

#include <QWidget>

namespace {
// Stand-in state until the month grid lands.
struct State {
  TDateTime date = 0;
  int startOfWeek = 0;
};
}  // namespace

static State& StateOf(QWidget* w) {
  auto* s = w->property("tarvelCalendarState").value<void*>();
  return *static_cast<State*>(s);
}

TCalendar::TCalendar(TForm& owner) : TControl(new QWidget(ClientWidgetOf(owner))) {
  auto* state = new State{Date(), 0};
  Widget()->setProperty("tarvelCalendarState", QVariant::fromValue<void*>(state));
  // The widget owns the state in effect: it is freed when the widget is destroyed.
  QObject::connect(Widget(), &QObject::destroyed, [state] { delete state; });
}
TDateTime TCalendar::CalendarDate() const { return StateOf(Widget()).date; }
void TCalendar::SetCalendarDate(TDateTime value) {
  StateOf(Widget()).date = value;
  // Runs after the date is stored, so a handler reads the new one, and also when the value is
  // unchanged.
  if (OnChange) OnChange();
}
void TCalendar::PrevMonth() {}
void TCalendar::NextMonth() {}
int TCalendar::StartOfWeek() const { return StateOf(Widget()).startOfWeek; }
void TCalendar::SetStartOfWeek(int day) { StateOf(Widget()).startOfWeek = day; }
