// SPDX-License-Identifier: MIT
#include "platform/controls/ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void CentreOnScreen(QWidget& window, QSize outer) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  window.move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
              area.y() + std::max(0, (area.height() - outer.height()) / 2));
}
