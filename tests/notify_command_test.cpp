// SPDX-License-Identifier: MIT
// mi-tarvel --notify and --notify-at-login, the real program against the tests' own notification
// service on a private session bus. The program reads the real clock, so the fixtures are dated
// from today.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>

#include "platform/runtime/CodePage1252.h"
#include "support/BookFixture.h"
#include "support/NotificationBus.h"
#include "support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// The unprivileged cases run the program from a folder that user may enter.
const bool kProgramCopied = RegisterUnprivilegedHelper(TARVEL_EXE);

// The exit code starts at -1, and Start also reports -1 for a program that crashed or had to be
// killed, so such a run never matches the 0, 1 or 2 that the tests expect.
struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// The key of a day counted from today.
std::string Day(int fromToday) {
  // The offset counts calendar days across month ends: on 28 February 2024, Day(2) is
  // "2024-03-01". Negative offsets give past days.
  return QDate::currentDate().addDays(fromToday).toString("yyyy-MM-dd").toStdString();
}

// What a folder holds: names, sizes, times and bytes.
std::string Snapshot(const fs::path& folder) {
  // Two snapshots are only ever compared with each other, one from before a run and one from after
  // it. A new, removed, renamed or rewritten file makes them differ.
  std::string text;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat st {};
    ::stat(entry.path().c_str(), &st);
    // The time goes down to nanoseconds, so a file rewritten with the very same bytes still shows
    // up as a change.
    text += entry.path().filename().string() + " " + std::to_string(st.st_size) + " " +
            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
    // A file that may not be read adds its name, size and time but no bytes, which lets the test
    // with the mode 0 diary use this too. Subfolders add only their first line.
    if (entry.is_regular_file() && ::access(entry.path().c_str(), R_OK) == 0)
      text += ReadFileBytes(entry.path().string()) + "\n";
  }
  return text;
}

// Runs the program as a child process in the test's own folder and hands back its exit code and
// both outputs. Each test writes its diary first, then starts the bus, then the program, and last
// asks the bus what it was called with.
class NotifyCommandTest : public BookTest {
 protected:
  // An empty environment means the usual test environment for busAddress. When the caller passes
  // one of its own, busAddress is not looked at, so the bus must already be named in that
  // environment.
  Outcome Start(const QStringList& arguments, const QString& busAddress,
                QProcessEnvironment environment = {}) {
    if (environment.isEmpty())
      environment = TestEnvironment(busAddress, QString::fromStdString(runtime_.string()));
    // Declared inside the call, so each run has a fresh process and its outputs hold nothing from
    // an earlier run.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
    program.start(QString::fromStdString(RunnablePath(TARVEL_EXE)), arguments);
    // Never a hang: the program's own bounds are far below this.
    EXPECT_TRUE(program.waitForFinished(30000))
        << "mi-tarvel " << arguments.join(' ').toStdString() << " did not end";
    // The expectation above does not leave the function, which has a value to return, so a program
    // that is still running is ended here. The second wait lets QProcess record the kill as a
    // crash exit, which becomes -1 below.
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
    // QProcess gives a meaningful exitCode() only after a normal exit, hence the check of
    // exitStatus() first.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
  }
  Outcome Notify(const NotificationBus& bus) {
    // The folder is named with -C although it is also the working folder;
    // WithoutAFolderItIsTheHomeFoldersDiary covers the call without it.
    return Start({"--notify", "-C", QString::fromStdString(dir.Path().string())}, bus.Address());
  }
  void SetUp() override {
    BookTest::SetUp();
    // The runtime folder stands beside the test's folder, not in it, so whatever a run leaves
    // there stays out of Snapshot(dir.Path()).
    runtime_ = dir.Path().parent_path() / (dir.Path().filename().string() + "-runtime");
    fs::create_directory(runtime_);
    // Owner-only access, as the XDG rules ask of a user's runtime folder.
    fs::permissions(runtime_, fs::perms::owner_all);
  }
  void TearDown() override {
    // The folder lies outside dir, so removing the test's own folder would not take it along.
    fs::remove_all(runtime_);
    BookTest::TearDown();
  }

  fs::path runtime_;
};

TEST_F(NotifyCommandTest, TodayAndTomorrowInOneNotificationWithTheDefaultAction) {
  // The lines are out of date order on purpose. Of the five, yesterday's and the one two days
  // ahead must drop out, leaving two for today and one for tomorrow.
  WriteFileBytes("Calendario.ddt",
                 Ansi(Day(-1) + ";Ayer\r\n" + Day(1) + ";Cine\r\n" + Day(0) + ";Médico\r\n" +
                      Day(0) + ";comprar pan\r\n" + Day(2) + ";Pasado mañana\r\n"));
  // Taken after the diary is written and before the program starts, so any difference at the end
  // comes from the run.
  const std::string before = Snapshot(dir.Path());
  NotificationBus bus;
  const Outcome run = Notify(bus);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.err.toStdString(), "");

  const std::vector<QJsonObject> calls = bus.Calls();
  // The capabilities are asked for first because they decide whether the notification carries
  // actions. The count is asserted since calls[1] is read next.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0]["call"], "GetCapabilities");
  const QJsonObject& n = calls[1];
  EXPECT_EQ(n["call"], "Notify");
  EXPECT_EQ(n["app_name"], "Mi Tarvel");
  EXPECT_EQ(n["app_icon"], TARVEL_APP_ID);
  EXPECT_EQ(n["hints"].toObject()["desktop-entry"], TARVEL_APP_ID);
  EXPECT_EQ(n["summary"], "Hoy: 2 citas");
  // Today's lines come sorted without regard to case: "comprar pan" stands before "Médico", though
  // the file has them the other way round and a plain byte order would put the capital M first. An
  // empty line parts the two days.
  EXPECT_EQ(n["body"].toString().toStdString(), "comprar pan\nMédico\n\nMañana: 1 cita\nCine");
  // The named action is a button on every service; "default" is the click on the bubble.
  EXPECT_EQ(n["actions"].toArray(), (QJsonArray{"default", "Abrir", "abrir", "Abrir"}));
  // Its life is known, so the wait ends with it also where the bubble goes without a word.
  EXPECT_EQ(n["expire_timeout"], 60000);
  // The past line stays in the file: the command writes nothing, makes no file.
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST_F(NotifyCommandTest, AServiceWithoutActionsGetsNoneAndIsNotWaitedFor) {
  WriteFileBytes("Calendario.ddt", Day(0) + ";Dentista\r\n");
  // The bubble never closes: the command ends all the same, since no click can come.
  NotificationBus bus({"--capabilities", "body,body-markup", "--close-after", "-1"});
  const Outcome run = Notify(bus);
  // Ending at all is the point here: a wait for a bubble's 60000 ms would outlast the 30000 ms
  // that Start allows, and the exit code would be -1.
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(bus.Notifications().size(), 1u);
  EXPECT_EQ(bus.Notifications()[0]["actions"].toArray(), QJsonArray{});
  EXPECT_EQ(bus.Notifications()[0]["summary"], "Hoy: 1 cita");
}

TEST_F(NotifyCommandTest, OnlyTheServiceThatShowedItCanOpenTheWindow) {
  WriteFileBytes("Calendario.ddt", Day(0) + ";Dentista\r\n");
  NotificationBus bus({"--impostor"});
  // Had it taken the impostor's click, the window would have said that there is no display.
  const Outcome run = Notify(bus);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err.toStdString(), "");
  EXPECT_EQ(bus.Notifications().size(), 1u);
}

TEST_F(NotifyCommandTest, TheOpenButtonOpensTheWindow) {
  WriteFileBytes("Calendario.ddt", Day(0) + ";Dentista\r\n");
  NotificationBus bus({"--invoke", "abrir"});
  // The window it becomes needs a display, which the tests' environment has not got: that line
  // is the proof that the button was taken.
  QProcessEnvironment environment =
      TestEnvironment(bus.Address(), QString::fromStdString(runtime_.string()));
  // With this variable set, Qt would take the platform named in it; without it, Qt has to look for
  // a real display and finds none.
  environment.remove("QT_QPA_PLATFORM");
  const Outcome run =
      Start({"--notify", "-C", QString::fromStdString(dir.Path().string())}, {}, environment);
  // Exit code 1 comes from the window that could not open. A notification that is shown and not
  // clicked ends with 0.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("pantalla gráfica")) << run.err.toStdString();
}

TEST_F(NotifyCommandTest, NothingTodayOrTomorrowSendsNothingAndSaysSo) {
  NotificationBus bus;
  // The order matters, as each file stays for the rounds after it. "none" is a mark for no file at
  // all and has to come first; then follow an empty file and one whose dates lie just outside
  // today and tomorrow.
  for (const std::string& file : {std::string("none"), std::string(""),
                                  Day(-3) + ";Pasada\r\n" + Day(2) + ";Pasado mañana\r\n"}) {
    SCOPED_TRACE(file);
    if (file != "none") WriteFileBytes("Calendario.ddt", Ansi(file));
    const Outcome run = Notify(bus);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err.toStdString(), "mi-tarvel: no hay citas hoy ni mañana; no se avisa.\n");
  }
  // One bus serves all three rounds, and Calls() counts every request, so not even the
  // capabilities were asked for when there was nothing to show.
  EXPECT_TRUE(bus.Calls().empty());
  EXPECT_FALSE(fs::exists("Tarvel.ini"));
}

TEST_F(NotifyCommandTest, NoBusNoServiceOrASilentOneIsOneLineAndExitZero) {
  WriteFileBytes("Calendario.ddt", Day(0) + ";Dentista\r\n");
  struct Case {
    const char* what;
    QStringList service;  // empty: no bus at all
    const char* says;
  };
  const Case cases[] = {
      {"no bus", {}, "no hay bus de sesión"},
      {"no service", {"--without-service"}, "no hay servicio de avisos"},
      {"a service that never answers", {"--silent"}, "no responde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<NotificationBus> bus;
    // With an empty list the optional stays empty and no bus is started; the run below then gets
    // an empty address. Otherwise each round has its own bus, gone before the next round begins.
    if (!c.service.isEmpty()) bus.emplace(c.service);
    const Outcome run =
        bus ? Notify(*bus)
            : Start({"--notify", "-C", QString::fromStdString(dir.Path().string())}, {});
    EXPECT_EQ(run.exitCode, 0);
    // One line break means exactly one line, so nothing else may reach the error output, such as a
    // library's own warning.
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    // Spanish first, the bus's own words after, in parentheses.
    EXPECT_TRUE(run.err.contains(" (")) << run.err.toStdString();
  }
}

TEST_F(NotifyCommandTest, AFileItCannotReadIsSaidInTheNotificationAndExitOne) {
  // Root may read a file whatever its mode, so chmod 0 would stop nothing if the program ran as
  // root.
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes("Calendario.ddt", Day(0) + ";Dentista\r\n");
  ::chmod("Calendario.ddt", 0);
  // Taken after the chmod, so the diary's bytes are missing from both snapshots and its size and
  // time are what is compared.
  const std::string before = Snapshot(dir.Path());
  NotificationBus bus;
  const Outcome run = Notify(bus);
  EXPECT_EQ(run.exitCode, 1);
  // The same reason goes to both places: here with the file's name before it, in the notification
  // with the name in the summary and the reason in the body.
  EXPECT_EQ(run.err.toStdString(), "mi-tarvel: Calendario.ddt: File access denied\n");
  ASSERT_EQ(bus.Notifications().size(), 1u);
  EXPECT_EQ(bus.Notifications()[0]["summary"], "No se puede leer Calendario.ddt");
  EXPECT_EQ(bus.Notifications()[0]["body"], "File access denied");
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST_F(NotifyCommandTest, AFolderInPlaceOfTheDiaryIsSaidInTheNotificationAndExitOne) {
  // A folder cannot be read as a file by any user, so this case needs no change of user, unlike
  // the one above.
  fs::create_directory("Calendario.ddt");
  NotificationBus bus;
  const Outcome run = Notify(bus);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.toStdString(),
            "mi-tarvel: Calendario.ddt: File access denied (es una carpeta)\n");
  ASSERT_EQ(bus.Notifications().size(), 1u);
  EXPECT_EQ(bus.Notifications()[0]["summary"], "No se puede leer Calendario.ddt");
  EXPECT_EQ(bus.Notifications()[0]["body"], "File access denied (es una carpeta)");
}

TEST_F(NotifyCommandTest, ALineWithoutADateIsSkippedAndCounted) {
  // The bad line stands between two good ones. CargarCitas stops at such a line and keeps the rest
  // apart; here the reading goes on, so Farmacia still counts and the summary says 2.
  WriteFileBytes("Calendario.ddt",
                 Day(0) + ";Dentista\r\nno es una fecha\r\n" + Day(0) + ";Farmacia\r\n");
  NotificationBus bus;
  const Outcome run = Notify(bus);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  ASSERT_EQ(bus.Notifications().size(), 1u);
  EXPECT_EQ(bus.Notifications()[0]["summary"], "Hoy: 2 citas");
  EXPECT_EQ(bus.Notifications()[0]["body"], "Dentista\nFarmacia\n\n1 línea sin fecha legible");
}

TEST_F(NotifyCommandTest, WithoutAFolderItIsTheHomeFoldersDiary) {
  fs::create_directory("casa");
  WriteFileBytes("casa/Calendario.ddt", Day(0) + ";En casa\r\n");
  // A decoy in the working folder: if the program read the diary from where it was started, the
  // body would be this line and not "En casa". The byte ED is í in Windows-1252.
  WriteFileBytes("Calendario.ddt", Day(0) + ";Aqu\xED\r\n");
  NotificationBus bus;
  QProcessEnvironment environment =
      TestEnvironment(bus.Address(), QString::fromStdString(runtime_.string()));
  environment.insert("HOME", QString::fromStdString((dir.Path() / "casa").string()));
  const Outcome run = Start({"--notify"}, bus.Address(), environment);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(bus.Notifications().size(), 1u);
  EXPECT_EQ(bus.Notifications()[0]["body"], "En casa");
}

TEST_F(NotifyCommandTest, TheLogInEntryIsSwitchedOffAndOnForThisUser) {
  const fs::path config = dir.Path() / "config";
  const fs::path system = dir.Path() / "xdg";
  // The user's entry has the same file name as the system's. Under the autostart rules the one in
  // XDG_CONFIG_HOME then takes the other's place, which is how a user can switch off an entry that
  // belongs to the package.
  const fs::path own = config / "autostart" / "mi-tarvel-notify.desktop";
  QProcessEnvironment environment = TestEnvironment({}, QString::fromStdString(runtime_.string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
  environment.insert("XDG_CONFIG_DIRS", QString::fromStdString(system.string()));
  fs::create_directories(system / "autostart");
  fs::copy_file(TARVEL_AUTOSTART_ENTRY, system / "autostart" / "mi-tarvel-notify.desktop");

  Outcome run = Start({"--notify-at-login=no"}, {}, environment);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const std::string hidden = ReadFileBytes(own.string());
  // The line breaks on both sides make this match a whole line, so a longer key or value that
  // merely contains the text does not count.
  EXPECT_NE(hidden.find("\nHidden=true\n"), std::string::npos) << hidden;
  EXPECT_NE(hidden.find("\nExec=mi-tarvel --remind\n"), std::string::npos) << hidden;
  QProcess validate;
  validate.start("desktop-file-validate", {QString::fromStdString(own.string())});
  // The validator is a separate tool; where it is not installed the wait returns false and the
  // test stops here.
  ASSERT_TRUE(validate.waitForFinished(10000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
  // Twice is the same.
  EXPECT_EQ(Start({"--notify-at-login=no"}, {}, environment).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(own.string()), hidden);

  run = Start({"--notify-at-login=yes"}, {}, environment);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // The user's file was only a copy made to hide the system's entry, so switching on removes it.
  // An entry the user wrote is kept instead, as the next test shows.
  EXPECT_FALSE(fs::exists(own)) << "the system's entry runs again";

  // Without the package's entry, the user's own entry runs it.
  fs::remove(system / "autostart" / "mi-tarvel-notify.desktop");
  EXPECT_EQ(Start({"--notify-at-login=yes"}, {}, environment).exitCode, 0);
  const std::string shown = ReadFileBytes(own.string());
  EXPECT_EQ(shown.find("Hidden=true"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nExec=mi-tarvel --remind\n"), std::string::npos) << shown;

  // -C means nothing there: refused, nothing written.
  const std::string before = ReadFileBytes(own.string());
  run = Start({"--notify-at-login=no", "-C", "/tmp"}, {}, environment);
  // 2 is the code for a command line that is refused, as in
  // RemindBeforeTakesMinutesAndOnlyWithRemind; 1 is for a valid request that could not be carried
  // out.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.startsWith("mi-tarvel: --notify-at-login no admite -C"))
      << run.err.toStdString();
  EXPECT_EQ(ReadFileBytes(own.string()), before);

  // Without XDG_CONFIG_HOME, the home folder's .config.
  environment.remove("XDG_CONFIG_HOME");
  environment.insert("HOME", QString::fromStdString(dir.Path().string()));
  EXPECT_EQ(Start({"--notify-at-login=no"}, {}, environment).exitCode, 0);
  EXPECT_TRUE(fs::exists(dir.Path() / ".config/autostart/mi-tarvel-notify.desktop"));
}

TEST_F(NotifyCommandTest, TheUsersOwnEntryKeepsEverythingButTheSwitch) {
  const fs::path config = dir.Path() / "config";
  const fs::path own = config / "autostart" / "mi-tarvel-notify.desktop";
  QProcessEnvironment environment = TestEnvironment({}, QString::fromStdString(runtime_.string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
  environment.insert("XDG_CONFIG_DIRS", QString::fromStdString((dir.Path() / "xdg").string()));
  fs::create_directories(own.parent_path());
  // Each part can catch a careless rewrite: a comment, an Exec with its own folder, a delay,
  // GNOME's own switch, and a second group that also has a Hidden key.
  const std::string mine =
      "[Desktop Entry]\nType=Application\nName=Mis citas\n# a note of mine\n"
      "Exec=mi-tarvel --notify -C /home/yo/otra\nX-GNOME-Autostart-Delay=30\n"
      "X-GNOME-Autostart-enabled=true\n\n[Desktop Action x]\nHidden=whatever\n";
  WriteFileBytes(own.string(), mine);

  Outcome run = Start({"--notify-at-login=no"}, {}, environment);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Only the [Desktop Entry] group changes: GNOME's switch turns to false in its place and
  // Hidden=true is added at the group's end, before the empty line. The Hidden key of the other
  // group stays.
  EXPECT_EQ(
      ReadFileBytes(own.string()),
      "[Desktop Entry]\nType=Application\nName=Mis citas\n# a note of mine\n"
      "Exec=mi-tarvel --notify -C /home/yo/otra\nX-GNOME-Autostart-Delay=30\n"
      "X-GNOME-Autostart-enabled=false\nHidden=true\n\n[Desktop Action x]\nHidden=whatever\n");

  // On again: the user's entry stays, as it was.
  run = Start({"--notify-at-login=yes"}, {}, environment);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  ASSERT_TRUE(fs::exists(own));
  // Byte for byte the first text: the added Hidden line is gone again and GNOME's switch is back
  // to true.
  EXPECT_EQ(ReadFileBytes(own.string()), mine);

  // An Exec that runs no resident reminder cannot keep --remind-before: refused, unchanged.
  run = Start({"--notify-at-login=yes", "--remind-before=5"}, {}, environment);
  // 1 and not 2, since the options themselves are valid together; it is the entry's Exec, which
  // runs --notify, that has no place for the minutes.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("no ejecuta")) << run.err.toStdString();
  EXPECT_EQ(ReadFileBytes(own.string()), mine);
}

TEST_F(NotifyCommandTest, TheLogInEntryKeepsHowLongBefore) {
  const fs::path config = dir.Path() / "config";
  const fs::path own = config / "autostart" / "mi-tarvel-notify.desktop";
  QProcessEnvironment environment = TestEnvironment({}, QString::fromStdString(runtime_.string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
  environment.insert("XDG_CONFIG_DIRS", QString::fromStdString((dir.Path() / "xdg").string()));
  // No entry of the user's: the package's, with the option.
  Outcome run = Start({"--notify-at-login=yes", "--remind-before=5"}, {}, environment);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_NE(ReadFileBytes(own.string()).find("\nExec=mi-tarvel --remind --remind-before=5\n"),
            std::string::npos);
  // The user's own Exec keeps its folder; the option alone changes, and a hidden entry is on.
  WriteFileBytes(own.string(),
                 "[Desktop Entry]\nType=Application\nName=x\n"
                 "Exec=mi-tarvel --remind --remind-before=5 -C /home/yo/otra\nHidden=true\n");
  run = Start({"--notify-at-login=yes", "--remind-before=0"}, {}, environment);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // The 5 becomes 0 where it stood, between --remind and -C, and the Hidden line is gone. A 0 is
  // written out rather than treated as no option.
  EXPECT_EQ(ReadFileBytes(own.string()),
            "[Desktop Entry]\nType=Application\nName=x\n"
            "Exec=mi-tarvel --remind --remind-before=0 -C /home/yo/otra\n");
}

// mi-tarvel --remind, the resident reminder, as the session's autostart runs it.
TEST_F(NotifyCommandTest, TheResidentReminderIsOnePerFolderAndEndsOnSignalsAndTheSessionsEnd) {
  WriteFileBytes("Calendario.ddt", Day(0) + ";Dentista\r\n");
  const QString folder = QString::fromStdString(dir.Path().string());
  struct Case {
    const char* what;
    int signal;  // 0: the session's bus goes away
  };
  for (const Case c : {Case{"SIGTERM", SIGTERM}, Case{"SIGHUP", SIGHUP}, Case{"session", 0}}) {
    SCOPED_TRACE(c.what);
    // Held in an optional so that the last case can end the bus while the reminder runs. The
    // bubble never closes by itself, so the reminder's end cannot come from that.
    std::optional<NotificationBus> bus(std::in_place, QStringList{"--close-after", "-1"});
    QProcess resident;
    resident.setProcessEnvironment(
        TestEnvironment(bus->Address(), QString::fromStdString(runtime_.string())));
    // Started by hand and not through Start, which waits for the program to end; this one has to
    // stay alive while a second one runs.
    resident.start(TARVEL_EXE, {"--remind", "-C", folder});
    ASSERT_TRUE(resident.waitForStarted(10000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waiting for the first notification also puts the two processes in order: the second starts
    // only when the first is known to be at work. The loop looks every 20 ms and gives up after 20
    // seconds.
    while (bus->Notifications().empty() && std::chrono::steady_clock::now() < deadline)
      QThread::msleep(20);
    ASSERT_EQ(bus->Notifications().size(), 1u);
    EXPECT_EQ(bus->Notifications()[0]["summary"], "Hoy: 1 cita");

    // A second one for the same folder, by another path to it, leaves it to the first.
    const Outcome second = Start({"--remind", "-C", folder + "/."}, bus->Address());
    // The second was given the folder with "/." at its end, the same folder under a different
    // string, so comparing the paths as typed would not have found the first.
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err.toStdString(),
              "mi-tarvel: ya avisa de las citas de esta carpeta otro proceso.\n");
    EXPECT_EQ(bus->Notifications().size(), 1u);

    // Signal 0 sends nothing to a process, so it is free to stand for the case where the bus goes
    // away.
    if (c.signal)
      ::kill(static_cast<pid_t>(resident.processId()), c.signal);
    else
      bus.reset();
    EXPECT_TRUE(resident.waitForFinished(15000));
    if (resident.state() != QProcess::NotRunning) {
      resident.kill();
      resident.waitForFinished();
    }
    // An unhandled SIGTERM or SIGHUP would end the process as a crash exit. A normal exit with
    // code 0 shows that the program caught the signal and ended by its own path.
    EXPECT_EQ(resident.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(resident.exitCode(), 0) << resident.readAllStandardError().toStdString();
  }
}

TEST_F(NotifyCommandTest, RemindBeforeTakesMinutesAndOnlyWithRemind) {
  struct Case {
    QStringList arguments;
    const char* says;
  };
  // The numbers lie outside the range, 1441 by just one minute, and "diez" is no number. Then come
  // modes that do not take the option: --notify-at-login=no refuses it, while =yes accepts it in
  // the test of the log-in entry. The last case asks for two modes at once.
  const Case cases[] = {
      {{"--remind", "--remind-before=-5"}, "--remind-before espera minutos de 0 a 1440"},
      {{"--remind", "--remind-before=1441"}, "--remind-before espera minutos de 0 a 1440"},
      {{"--remind", "--remind-before=diez"}, "--remind-before espera minutos de 0 a 1440"},
      {{"--notify", "--remind-before=5"}, "--remind-before solo vale con --remind"},
      {{"--notify-at-login=no", "--remind-before=5"}, "--remind-before solo vale con --remind"},
      {{"--remind", "--notify"}, "las opciones se piden de una en una"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // No bus and no diary are set up, so the refusal has to come from the arguments alone.
    const Outcome run = Start(c.arguments, {});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
  }
}

}  // namespace
