// SPDX-License-Identifier: MIT
#include "platform/controls/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "platform/controls/ErrorWithNotice.h"
#include "platform/controls/FocusReturn.h"
#include "platform/controls/VisibleText.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"

TApplication Application;

namespace {

// Message box styles and the identifiers of the buttons.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_RETRYCANCEL = 0x05;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

MessageBoxAnswerer& Answerer() {
  static MessageBoxAnswerer answerer;
  return answerer;
}

struct ButtonChoice {
  const char* text;
  QMessageBox::ButtonRole role;
  int id;
};

// The buttons of each button set, in the order they stand in the box.
std::vector<ButtonChoice> ButtonSet(unsigned style) {
  switch (style & 0x0F) {
    case MB_OKCANCEL:
      return {{"OK", QMessageBox::AcceptRole, IDOK}, {"Cancel", QMessageBox::RejectRole, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{"Abort", QMessageBox::RejectRole, IDABORT},
              {"Retry", QMessageBox::AcceptRole, IDRETRY},
              {"Ignore", QMessageBox::AcceptRole, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{"Yes", QMessageBox::YesRole, IDYES},
              {"No", QMessageBox::NoRole, IDNO},
              {"Cancel", QMessageBox::RejectRole, IDCANCEL}};
    case MB_YESNO:
      return {{"Yes", QMessageBox::YesRole, IDYES}, {"No", QMessageBox::NoRole, IDNO}};
    case MB_RETRYCANCEL:
      return {{"Retry", QMessageBox::AcceptRole, IDRETRY},
              {"Cancel", QMessageBox::RejectRole, IDCANCEL}};
    default:
      return {{"OK", QMessageBox::AcceptRole, IDOK}};
  }
}

QMessageBox::Icon IconOf(unsigned style) {
  switch (style & 0xF0) {
    case MB_ICONSTOP:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Wide enough for the window manager to show the whole caption. Its title font is not known to
// the program; title bars commonly draw the desktop's bold sans-serif face at up to 10 points
// (13 pixels), beside a window icon and three title buttons, with gaps.
int WidthForCaption(const QString& caption) {
  QFont titleFont(QStringLiteral("Sans"));
  titleFont.setPixelSize(13);
  titleFont.setBold(true);
  constexpr int kTitleBarItem = 24;
  return QFontMetrics(titleFont).horizontalAdvance(caption) + 4 * kTitleBarItem;
}

int ShowBox(const std::string& text, const std::string& caption, unsigned style) {
  QMessageBox box(Application.BoxParent());
  // A title bar with the close button only, as message boxes have.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
  box.setWindowModality(Qt::ApplicationModal);
  // The window system puts the program's name into an empty title; a blank keeps the title bar
  // empty as asked.
  QString title = FromCp1252(caption);
  box.setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
  box.setTextFormat(Qt::PlainText);
  box.setText(WithVisibleControls(FromCp1252(text)));
  box.setIcon(IconOf(style));

  const std::vector<ButtonChoice> choices = ButtonSet(style);
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  for (const ButtonChoice& choice : choices) {
    QPushButton* button = box.addButton(QString::fromLatin1(choice.text), choice.role);
    buttons.emplace_back(button, choice.id);
    if (choice.id == IDCANCEL || choices.size() == 1) box.setEscapeButton(button);
  }
  const std::size_t defaultIndex = (style >> 8) & 0x0F;
  if (defaultIndex < buttons.size())
    box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex].first));

  // The box lays itself out from its layout's size, so a strut across the layout widens it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(WidthForCaption(title), 0, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());

  {
    const FocusReturn focusBack;
    box.exec();
  }

  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, id] : buttons)
    if (button == clicked) return id;
  return 0;
}

}  // namespace

QWidget* TApplication::BoxParent() const {
  TForm* main = MainForm();
  if (main && main->Widget()->isVisible()) return main->Widget();
  return nullptr;
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  Answerer() = std::move(answerer);
}

std::string ErrorReportText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  if (displayLost_ || ending_) {
    // No one could see or answer a box, or no one may be kept waiting on it: its text goes where
    // a log keeps it.
    std::fprintf(stderr, "%s: %s\n", FromCp1252(caption).toLocal8Bit().constData(),
                 FromCp1252(text).toLocal8Bit().constData());
    return 0;
  }
  if (Answerer()) return Answerer()(text, caption, style);
  if (!qApp) return 0;
  return ShowBox(text, caption, style);
}

void TApplication::ShowException(const std::exception& error) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  MessageBox(ErrorReportText(own ? own->Message() : std::string(error.what())), Title,
             MB_OK | MB_ICONSTOP);
  if (const auto* withNotice = dynamic_cast<const EErrorWithNotice*>(&error))
    MessageBox(withNotice->Notice(), Title, withNotice->NoticeStyle());
}

void TApplication::Guard(const std::function<void()>& fn) {
  try {
    try {
      fn();
    } catch (const std::exception& error) {
      ShowException(error);
    } catch (...) {
      ShowException(std::runtime_error("Unknown error"));
    }
  } catch (...) {
    // The report itself failed (no memory, a broken test answerer): nothing may reach Qt's loop.
    std::fputs("Error while reporting an error\n", stderr);
  }
}

void TApplication::Run() {
  TForm* main = MainForm();
  if (!main || terminated_ || !qApp) return;
  // The main window's closing ends the loop, not the last window that happens to close.
  QApplication::setQuitOnLastWindowClosed(false);
  running_ = true;
  if (closeRequested_) QTimer::singleShot(0, qApp, [this] { HonourCloseRequest(); });
  QApplication::exec();
  running_ = false;
}

void TApplication::Terminate() {
  terminated_ = true;
  if (running_) QCoreApplication::quit();
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    forms_.back()->Hide();
    forms_.back()->DoDestroy();
    forms_.pop_back();
  }
  ending_ = false;
}

void TApplication::DisplayLost() {
  displayLost_ = true;
  while (!forms_.empty()) {
    forms_.back()->DoDestroy();
    // Freed, a window would tell the display: the process ends without it.
    [[maybe_unused]] TForm* const left = forms_.back().release();
    forms_.pop_back();
  }
}

void TApplication::BringToFront() {
  if (TForm* main = MainForm()) main->BringToFront();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

void TApplication::RequestClose() {
  closeRequested_ = true;
  ending_ = true;
  HonourCloseRequest();
}

void TApplication::HonourCloseRequest() {
  if (!closeRequested_) return;
  if (!running_) {
    // A box before the loop (a start-up box, a second start's) runs its own loop, in which this
    // comes: it ends as its close button would end it, and the start goes on to its end.
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    return;
  }
  // A modal box or window runs its own loop inside a handler: end it first (as its close button
  // would), and close the main window once the handler has returned to the loop.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    QTimer::singleShot(20, qApp, [this] { HonourCloseRequest(); });
    return;
  }
  closeRequested_ = false;
  if (TForm* main = MainForm()) main->Close();
}
