// SPDX-License-Identifier: MIT
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "platform/controls/ModalWindows.h"
#include "platform/controls/TSpeedButton.h"

// The key lives as long as the widget it is bound to, which the window owns like the button's.
void TSpeedButton::SetShortCut(const std::string& key, const TControl* onlyWhileFocused) {
  QWidget* scope = onlyWhileFocused ? onlyWhileFocused->Widget() : Widget();
  auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(key)), scope);
  shortcut->setContext(onlyWhileFocused ? Qt::WidgetShortcut : Qt::WindowShortcut);
  // A window-manager quirk may leave this window active under a modal one: the key is refused
  // there all the same, as a click is.
  QObject::connect(shortcut, &QShortcut::activated, scope, [this, scope] {
    if (!BlockedByModalWindow(*scope)) Click();
  });
  shortCut_ = key;
}
