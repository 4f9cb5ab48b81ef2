// SPDX-License-Identifier: MIT
// The floor for the start-up benchmark: the least a Qt Widgets program does before its window
// is on screen, a bare window of the main window's client size under a title. With the argument
// "child" it holds one push button: a window with any child meets Qt's accessibility bridge (and
// its session bus connection) before its map, where the bare window meets it after.
#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Ventana minima");
  window.setFixedSize(504, 376);
  if (argc > 1 && std::strcmp(argv[1], "child") == 0) {
    auto* button = new QPushButton("Hoy", &window);
    button->setGeometry(126, 168, 29, 25);
  }
  window.show();
  return app.exec();
}
