// SPDX-License-Identifier: MIT
// The floor for the start-up benchmark: the least a Qt Widgets program does before its window
// is on screen, a bare window of the main window's client size under a title.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Ventana minima");
  window.setFixedSize(504, 376);
  window.show();
  return app.exec();
}
