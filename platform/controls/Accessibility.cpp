// SPDX-License-Identifier: MIT
#include "platform/controls/Accessibility.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>
#include <QWindow>
#include <utility>

#include "platform/controls/InView.h"
#include "platform/controls/ListAccessible.h"
#include "platform/controls/ModalWindows.h"
#include "platform/controls/MonthGrid.h"
#include "platform/controls/MonthGridAccessible.h"
#include "platform/controls/NotesAccessible.h"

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
  // A label with no text is a blank area of colour, nothing to read.
  static bool Blank(const QWidget& w) {
    const auto* described = dynamic_cast<const DescribedWidget*>(&w);
    return described && described->AccessibleRole() == QAccessible::StaticText &&
           described->AccessibleText().isEmpty() && w.accessibleName().isEmpty();
  }

  QList<QWidget*> Shown() const {
    QList<QWidget*> shown;
    for (QObject* o : widget()->children()) {
      QWidget* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && !w->isHidden() && !Blank(*w)) shown.append(w);
    }
    return shown;
  }
};

// The area a text box draws its text in takes the focus on the text box's behalf: the text box
// alone claims it.
class ViewportAccessible : public QAccessibleWidget {
 public:
  explicit ViewportAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = false;
    return state;
  }
};

bool IsViewport(const QWidget& widget) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
  return area && area->viewport() == &widget;
}

// The application as assistive tools list it: by the program's name, "Mi Tarvel", with its
// windows. Qt would name it by the application's name, which names its folders ("mi-tarvel"),
// or by the display name, which the X11 platform also appends to every window title.
class ApplicationAccessible : public QAccessibleObject {
 public:
  ApplicationAccessible() : QAccessibleObject(qApp) {}

  QWindow* window() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return nullptr; }
  int childCount() const override { return static_cast<int>(Windows().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAccessibleInterface*> windows = Windows();
    return index >= 0 && index < windows.size() ? windows[index] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return static_cast<int>(Windows().indexOf(const_cast<QAccessibleInterface*>(child)));
  }
  QAccessibleInterface* focusChild() const override {
    QWindow* focused = QGuiApplication::focusWindow();
    return focused ? focused->accessibleRoot() : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QStringLiteral("Mi Tarvel");
    if (t == QAccessible::Description) return QGuiApplication::applicationVersion();
    return {};
  }
  QAccessible::Role role() const override { return QAccessible::Application; }
  QAccessible::State state() const override { return {}; }

 private:
  static QList<QAccessibleInterface*> Windows() {
    QList<QAccessibleInterface*> windows;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
      if (w->type() == Qt::Popup || w->type() == Qt::Desktop) continue;
      if (QAccessibleInterface* root = w->accessibleRoot(); root && root->object())
        windows.append(root);
    }
    return windows;
  }
};

// Asked before Qt's own factory; leaves every widget that is not ours to it.
QAccessibleInterface* Describe(const QString&, QObject* object) {
  if (object && object == qApp) return new ApplicationAccessible;
  QWidget* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (auto* list = qobject_cast<QAbstractItemView*>(widget);
      list && dynamic_cast<DescribedList*>(widget))
    return NewListAccessible(list);
  if (auto* notes = qobject_cast<QPlainTextEdit*>(widget);
      notes && dynamic_cast<DescribedNotes*>(widget))
    return NewNotesAccessible(notes);
  if (IsViewport(*widget)) return new ViewportAccessible(widget);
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
    InstallNotesAnnouncements();
    return true;
  }();
  (void)installed;
}
