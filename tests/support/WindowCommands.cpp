// SPDX-License-Identifier: MIT
#include "support/WindowCommands.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include "platform/controls/Application.h"
#include "platform/controls/InputBox.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/TextFile.h"
#include "ui/TarvelFiles.h"

namespace {

// Sees the About window come up and ends its showing from inside its modal loop.
class AboutWatcher : public QObject {
 public:
  // Keeps references only, so the fixture and the window must outlive it; TearDown destroys the
  // watcher first.
  explicit AboutWatcher(ShownWindowTest& test, TfrmAcerca& about) : test_(test), about_(about) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == about_.Widget() && event->type() == QEvent::Show) {
      // The Show event comes before the modal loop turns, so the check and the close wait for a
      // zero timer that fires inside that loop. With this as its context, the timer is dropped if
      // the watcher goes first.
      QTimer::singleShot(0, this, [this] {
        EXPECT_EQ(QApplication::activeModalWidget(), about_.Widget());
        ++test_.aboutShowings;
        if (test_.whileAboutUp) test_.whileAboutUp();
        about_.Close();
      });
    }
    // False lets the event go on to the window, which is watched and not blocked.
    return false;
  }

 private:
  ShownWindowTest& test_;
  TfrmAcerca& about_;
};

}  // namespace

void ShownWindowTest::SetUp() {
  MainWindowTest::SetUp();
  // Stands in for the dialog: notes the prompt, then hands out the next queued answer. With none
  // queued it fails the test and returns nullopt, so nothing waits for a user.
  SetInputBoxAnswerer([this](const std::string&, const std::string& prompt,
                             const std::string&) -> std::optional<std::string> {
    prompts.push_back(prompt);
    if (answers.empty()) {
      ADD_FAILURE() << "the input dialog was not expected";
      return std::nullopt;
    }
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  });
  about = std::make_unique<TfrmAcerca>();
  frmAcerca = about.get();
  aboutWatcher = std::make_unique<AboutWatcher>(*this, *about);
  about->Widget()->installEventFilter(aboutWatcher.get());

  // The Hoy command below takes noon of 5 March 2024 as the present, so 1 March lands in the past
  // list and 10 March in the upcoming one.
  WriteFileBytes(kAppointmentsFile, "2024-03-01;viejo\r\n2024-03-10;dentista\r\n");
  CargarCitas();
  messages.clear();
  window->calCalendario.SetCalendarDate(EncodeDate(2024, 3, 10));
  // This is the appointment that ModificarFecha below moves to 12/03/2024.
  window->lstCalendarioViejo.SetItemIndex(0);
  window->Show();
  window->Widget()->activateWindow();
  // Keys reach the active window only. When this fails, gtest skips the test's body but still runs
  // TearDown.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
}

// Undoes SetUp backwards: the filter goes before its watcher, the global pointer is cleared before
// its window is freed, and the answerer, which captures this fixture, is replaced before the
// fixture ends.
void ShownWindowTest::TearDown() {
  about->Widget()->removeEventFilter(aboutWatcher.get());
  aboutWatcher.reset();
  frmAcerca = nullptr;
  about.reset();
  SetInputBoxAnswerer({});
  MainWindowTest::TearDown();
}

void PrintTo(const WindowState& s, std::ostream* os) {
  *os << "{date " << s.date << ", caption \"" << s.caption << "\", height " << s.height
      << ", upcoming " << testing::PrintToString(s.upcoming) << " selected " << s.upcomingSelected
      << ", past " << testing::PrintToString(s.past) << ", " << s.questions << " questions, "
      << s.aboutShowings << " About showings}";
}

// The values are matched to WindowState's fields by position; swapping the two lists would still
// compile.
WindowState ShownWindowTest::State() const {
  return {
      window->calCalendario.CalendarDate(), window->Caption(), window->Height(), Upcoming(), Past(),
      window->lstCalendario.ItemIndex(),    prompts.size(),    aboutShowings};
}

// Built once and shared. Each expectRan counts on the state SetUp leaves and on its command having
// run once: one prompt, one showing, one month's step.
const std::vector<WindowCommand>& WindowCommands() {
  using T = ShownWindowTest;
  static const std::vector<WindowCommand> commands = {
      {"AnadirCita", &TfrmTarvel::spdNuevo, "Ctrl+N", false,
       [](T& t) { t.answers.push_back("comprar pan"); },
       [](T& t) {
         EXPECT_EQ(t.prompts, Texts{Ansi("Introduzca la descripción")});
         // The new appointment takes the calendar's day, 10 March. The file holds the upcoming
         // lines only; viejo is not among them.
         EXPECT_EQ(t.Upcoming(), (Texts{"10/03/2024 comprar pan", "10/03/2024 dentista"}));
         EXPECT_EQ(ReadFileBytes(kAppointmentsFile),
                   "2024-03-10;comprar pan\r\n2024-03-10;dentista\r\n");
       }},
      {"EliminarCita", &TfrmTarvel::spdEliminar, "Del", true, [](T&) {},
       [](T& t) {
         // The upcoming appointment goes, though SetUp selected the past one.
         EXPECT_TRUE(t.Upcoming().empty());
         EXPECT_EQ(t.Past(), Texts{"01/03/2024 viejo"});
       }},
      {"MesAnterior", &TfrmTarvel::spdAntes, "Ctrl+PgUp", false, [](T&) {},
       [](T& t) {
         EXPECT_EQ(t.W().calCalendario.CalendarDate(), EncodeDate(2024, 2, 10));
         EXPECT_EQ(t.W().Caption(), "10 febrero 2024");
       }},
      {"MesSiguiente", &TfrmTarvel::spdDespues, "Ctrl+PgDown", false, [](T&) {},
       [](T& t) {
         EXPECT_EQ(t.W().calCalendario.CalendarDate(), EncodeDate(2024, 4, 10));
         EXPECT_EQ(t.W().Caption(), "10 abril 2024");
       }},
      {"Hoy", &TfrmTarvel::spdHoy, "Ctrl+T", false, [](T&) {},
       [](T& t) {
         // A TDateTime counts days, so 0.5 is noon: this command brings the time of day along,
         // while SetUp's date had none.
         EXPECT_EQ(t.W().calCalendario.CalendarDate(), EncodeDate(2024, 3, 5) + 0.5);
         EXPECT_EQ(t.W().Caption(), "5 marzo 2024");
       }},
      {"CitasPasadas", &TfrmTarvel::spdVerViejo, "Ctrl+H", false, [](T&) {},
       [](T& t) { EXPECT_EQ(t.W().Height(), 540); }},
      {"ModificarFecha", &TfrmTarvel::spdModificarFecha, "Ctrl+M", false,
       [](T& t) { t.answers.push_back("12/03/2024"); },
       [](T& t) {
         EXPECT_EQ(t.prompts, Texts{"Introduzca la nueva fecha"});
         // 12 March lies after the present of 5 March, so viejo changes lists as well as date.
         EXPECT_EQ(t.Upcoming(), (Texts{"10/03/2024 dentista", "12/03/2024 viejo"}));
         EXPECT_TRUE(t.Past().empty());
       }},
      {"AcercaDe", &TfrmTarvel::spdAcerca, "F1", false, [](T&) {},
       [](T& t) { EXPECT_EQ(t.aboutShowings, 1); }},
  };
  return commands;
}
