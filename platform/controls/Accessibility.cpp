// SPDX-License-Identifier: MIT
#include "platform/controls/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <utility>

#include "platform/controls/InView.h"
#include "platform/controls/ModalWindows.h"
#include "platform/controls/MonthGrid.h"
#include "platform/controls/MonthGridAccessible.h"

namespace {

class DescribedAccessible : public QAccessibleWidget {
 public:
  explicit DescribedAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

  QAccessible::Role role() const override {
    const DescribedWidget* self = Self();
    return self ? self->AccessibleRole() : QAccessible::Client;
  }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: {
        const QString own = widget()->accessibleName();
        if (!own.isEmpty()) return own;
        const DescribedWidget* self = Self();
        return self ? self->AccessibleText() : QString();
      }
      // The hint is the name already: saying it twice helps no one.
      case QAccessible::Description:
        return widget()->accessibleDescription();
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.offscreen = OutOfView(*widget());
    return state;
  }

  QStringList actionNames() const override {
    const DescribedWidget* self = Self();
    if (self && self->CanPress()) return {pressAction()};
    return QAccessibleWidget::actionNames();
  }

  // A press from an assistive tool is a click: refused, as a click is, while a modal window is up.
  void doAction(const QString& action) override {
    DescribedWidget* self = Self();
    if (self && self->CanPress() && action == pressAction()) {
      if (!BlockedByModalWindow(*widget())) self->Press();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    const DescribedWidget* self = Self();
    if (self && self->CanPress() && action == pressAction() && !self->PressKey().isEmpty())
      return {self->PressKey()};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  // Looked up at each use: while the widget is being destroyed it is a plain widget again.
  DescribedWidget* Self() const { return dynamic_cast<DescribedWidget*>(widget()); }
};

// A frame or a dialog whose children are the controls the program shows: a hidden control is
// storage, not something to read.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

  QAccessible::Role role() const override {
    return widget()->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
  }

  int childCount() const override { return static_cast<int>(Shown().size()); }

  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> shown = Shown();
    if (index < 0 || index >= shown.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(shown[index]);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || !child->object()) return -1;
    return static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object())));
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const QList<QWidget*> shown = Shown();
    // The last one painted lies on top.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(*it);
      if (iface && iface->rect().contains(x, y)) return iface;
    }
    return nullptr;
  }

 private:
  QList<QWidget*> Shown() const {
    QList<QWidget*> shown;
    for (QObject* o : widget()->children()) {
      QWidget* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && !w->isHidden()) shown.append(w);
    }
    return shown;
  }
};

// Asked before Qt's own factory; leaves every widget that is not ours to it.
QAccessibleInterface* Describe(const QString&, QObject* object) {
  QWidget* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (dynamic_cast<DescribedWidget*>(widget)) return new DescribedAccessible(widget);
  if (dynamic_cast<DescribedWindow*>(widget)) return new WindowAccessible(widget);
  if (auto* grid = dynamic_cast<MonthGrid*>(widget)) return NewMonthGridAccessible(grid);
  return nullptr;
}

AnnouncementListener& Listener() {
  static AnnouncementListener listener;
  return listener;
}

}  // namespace

void Announce(QAccessibleEvent& event) {
  if (Listener()) Listener()(event);
  QAccessible::updateAccessibility(&event);
}

void SetAnnouncementListener(AnnouncementListener listener) {
  Listener() = std::move(listener);
}

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&Describe);
    return true;
  }();
  (void)installed;
}
