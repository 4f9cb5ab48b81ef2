// SPDX-License-Identifier: MIT
// The command line as the program reads it: what each list of arguments asks for, the toolkit's
// own options set apart, and the one line each wrong list is refused with.
#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "support/ScratchDir.h"

namespace {

using Arguments = std::vector<std::string>;
using Action = CommandLine::Action;

std::variant<CommandLine, CommandLineError> Parse(const Arguments& arguments) {
  std::vector<std::string> owned{"mi-tarvel"};
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(owned.size()), argv.data());
}

std::string Joined(const Arguments& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
  return text;
}

// HOME as the test sets it, put back afterwards.
class CommandLineTest : public testing::Test {
 protected:
  CommandLineTest() {
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    setenv("HOME", "/home/yo", 1);
  }
  ~CommandLineTest() override {
    if (savedHome_)
      setenv("HOME", savedHome_->c_str(), 1);
    else
      unsetenv("HOME");
  }
  ScratchDir scratch_;
  // A name of the folder the program was started in, as the parse makes it absolute.
  std::string Here(const std::string& name) const {
    return (std::filesystem::current_path() / name).lexically_normal().string();
  }

 private:
  std::optional<std::string> savedHome_;
};

struct Asked {
  Arguments arguments;
  Action action;
  std::string directory = {};
  std::string file = {};
  bool notifyAtLogin = true;
  std::optional<int> remindBefore = std::nullopt;
  bool force = false;
};

TEST_F(CommandLineTest, EachListAsksForOneThing) {
  const Asked cases[] = {
      {{}, Action::OpenWindow},
      {{"-h"}, Action::PrintHelp},
      {{"--help"}, Action::PrintHelp},
      // Help and version win over the other actions and over arguments of more.
      {{"--notify", "--sync-off", "--help"}, Action::PrintHelp},
      {{"a.ics", "b.ics", "-h"}, Action::PrintHelp},
      {{"-v"}, Action::PrintVersion},
      {{"--version", "--notify"}, Action::PrintVersion},
      {{"--help", "--version"}, Action::PrintHelp},
      {{"--help", "--force"}, Action::PrintHelp},
      {{"-v", "--remind-before=5"}, Action::PrintVersion},
      {{"-h", "-C", "/srv/diario", "--notify-at-login=quizá"}, Action::PrintHelp},
      {{"--notify"}, Action::Notify},
      {{"--notify-at-login=yes"}, Action::NotifyAtLogin},
      {{"--notify-at-login", "no"}, Action::NotifyAtLogin, "", "", false},
      {{"--notify-at-login=yes", "--remind-before=15"}, Action::NotifyAtLogin, "", "", true, 15},
      {{"--remind"}, Action::Remind},
      {{"--remind", "--remind-before=0"}, Action::Remind, "", "", true, 0},
      {{"--remind-before", "1440", "--remind"}, Action::Remind, "", "", true, 1440},
      {{"--sync"}, Action::Sync},
      {{"--sync", "--force"}, Action::Sync, "", "", true, std::nullopt, true},
      {{"--sync-off"}, Action::SyncOff},
      // -C's folder is taken as given: the diary is opened from there, as if started there.
      {{"-C", "trabajo"}, Action::OpenWindow, "trabajo"},
      {{"--directory=../otra carpeta"}, Action::OpenWindow, "../otra carpeta"},
      {{"-C", "/srv/diario", "--notify"}, Action::Notify, "/srv/diario"},
      {{"--home"}, Action::OpenWindow, "/home/yo"},
      {{"--home", "--remind"}, Action::Remind, "/home/yo"},
      {{"--export", "-"}, Action::Export, "", "-"},
      {{"--export", "/tmp/citas.ics"}, Action::Export, "", "/tmp/citas.ics"},
      {{"--import=/tmp/a/../invitación.ics"}, Action::Import, "", "/tmp/a/../invitación.ics"},
  };
  for (const Asked& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const auto parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<CommandLineError>(parsed).message;
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.directory, c.directory);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.notifyAtLogin, c.notifyAtLogin);
    EXPECT_EQ(line.remindBefore, c.remindBefore);
    EXPECT_EQ(line.force, c.force);
    EXPECT_EQ(line.toolkitArguments, Arguments{"mi-tarvel"});
  }
}

// A relative file is the user's, named from the folder the program was started in, whatever -C
// says; "-" is standard output and stays as it is.
TEST_F(CommandLineTest, FilesAreMadeAbsoluteAgainstTheStartingFolder) {
  const std::pair<Arguments, std::string> cases[] = {
      {{"--export", "citas.ics"}, Here("citas.ics")},
      {{"-C", "/srv/diario", "--import", "sub/./invitación.ics"}, Here("sub/invitación.ics")},
      {{"--import", "../fuera.ics"}, Here("../fuera.ics")},
      {{"calendario.ics"}, Here("calendario.ics")},
      {{"-C", "otra", "/tmp/evento.ics"}, "/tmp/evento.ics"},
      {{"--export", "-"}, "-"},
  };
  for (const auto& [arguments, file] : cases) {
    SCOPED_TRACE(Joined(arguments));
    const auto parsed = Parse(arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<CommandLineError>(parsed).message;
    EXPECT_EQ(std::get<CommandLine>(parsed).file, file);
  }
  // A calendar file alone is the desktop's "Open with".
  EXPECT_EQ(std::get<CommandLine>(Parse({"calendario.ics"})).action, Action::OpenCalendar);
}

// A name that is no UTF-8 (Latin-1 bytes, as old archives hold) names that very file: read as
// text it would come back as U+FFFD and name another one.
TEST_F(CommandLineTest, NamesThatAreNoTextComeBackByteForByte) {
  const struct {
    Arguments arguments;
    std::string directory, file;
  } cases[] = {
      {{"--export", "/tmp/citas-\xe9.ics"}, "", "/tmp/citas-\xe9.ics"},
      {{"--import=/tmp/\xff\xfe.ics"}, "", "/tmp/\xff\xfe.ics"},
      {{"-C", "/srv/a\xf1o", "--notify"}, "/srv/a\xf1o", ""},
      {{"/tmp/invitaci\xf3n.ics"}, "", "/tmp/invitaci\xf3n.ics"},
  };
  for (const auto& [arguments, directory, file] : cases) {
    SCOPED_TRACE(Joined(arguments));
    const auto parsed = Parse(arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<CommandLineError>(parsed).message;
    EXPECT_EQ(std::get<CommandLine>(parsed).directory, directory);
    EXPECT_EQ(std::get<CommandLine>(parsed).file, file);
  }
}

TEST_F(CommandLineTest, SyncSetupTakesTheAddressAndTheUser) {
  const auto parsed = Parse({"--sync-setup", "https://cal.example.org/dav/", "ana"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
  const CommandLine& line = std::get<CommandLine>(parsed);
  EXPECT_EQ(line.action, Action::SyncSetup);
  EXPECT_EQ(line.syncUrl, "https://cal.example.org/dav/");
  EXPECT_EQ(line.syncUser, "ana");
  EXPECT_TRUE(line.file.empty());
}

// The toolkit's own options go to it untouched and in order, with their values, so
// "-platform offscreen" keeps working; a long option of ours wins over its word of the same name.
TEST_F(CommandLineTest, TheToolkitsOptionsAreSetApartForIt) {
  const struct {
    Arguments arguments;
    Action action;
    Arguments toolkit;
  } cases[] = {
      {{"-platform", "offscreen", "--notify"},
       Action::Notify,
       {"mi-tarvel", "-platform", "offscreen"}},
      {{"--platform", "xcb", "-display", ":1", "-reverse", "-C", "d"},
       Action::OpenWindow,
       {"mi-tarvel", "--platform", "xcb", "-display", ":1", "-reverse"}},
      // A value that looks like one of our options is the toolkit option's value all the same.
      {{"-qwindowtitle", "--export", "--sync-off"},
       Action::SyncOff,
       {"mi-tarvel", "-qwindowtitle", "--export"}},
      {{"-sync"}, Action::OpenWindow, {"mi-tarvel", "-sync"}},
      {{"--sync"}, Action::Sync, {"mi-tarvel"}},
      // At the end of the line the toolkit's option goes without its value.
      {{"--remind", "-style"}, Action::Remind, {"mi-tarvel", "-style"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const auto parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<CommandLineError>(parsed).message;
    EXPECT_EQ(std::get<CommandLine>(parsed).action, c.action);
    EXPECT_EQ(std::get<CommandLine>(parsed).toolkitArguments, c.toolkit);
  }
}

TEST_F(CommandLineTest, AWrongListIsRefusedInOneLine) {
  const std::pair<Arguments, const char*> cases[] = {
      {{"--bogus"}, "opción desconocida: --bogus"},
      {{"-x"}, "opción desconocida: -x"},
      {{"--notify", "--bogus=1"}, "opción desconocida: --bogus"},
      {{"--export"}, "falta el valor de la opción --export"},
      {{"--import"}, "falta el valor de la opción --import"},
      {{"-C"}, "falta el valor de la opción -C"},
      {{"--directory"}, "falta el valor de la opción --directory"},
      {{"--notify-at-login"}, "falta el valor de la opción --notify-at-login"},
      {{"--remind", "--remind-before"}, "falta el valor de la opción --remind-before"},
      {{"-C", ""}, "falta el valor de la opción -C"},
      {{"--export", ""}, "falta el nombre del fichero"},
      {{"--import="}, "falta el nombre del fichero"},
      {{"--export", "a.ics", "--import", "b.ics"}, "las opciones se piden de una en una"},
      {{"--remind", "--notify"}, "las opciones se piden de una en una"},
      {{"--sync", "--sync-off"}, "las opciones se piden de una en una"},
      {{"-C", ".", "--home"}, "-C y --home no pueden ir juntas"},
      {{"a.ics", "b.ics"}, "argumento de más: b.ics"},
      {{"--notify", "hoy"}, "argumento de más: hoy"},
      {{"--export", "a.ics", "b.ics"}, "argumento de más: b.ics"},
      {{"--notify-at-login=quizá"}, "--notify-at-login espera yes o no, no «quizá»"},
      {{"--notify-at-login=YES"}, "--notify-at-login espera yes o no, no «YES»"},
      {{"--notify-at-login=yes", "-C", "."},
       "--notify-at-login no admite -C ni --home: avisa del diario de la carpeta personal"},
      {{"--notify-at-login=no", "--home"},
       "--notify-at-login no admite -C ni --home: avisa del diario de la carpeta personal"},
      {{"--force"}, "--force solo va con --sync"},
      {{"--export", "a.ics", "--force"}, "--force solo va con --sync"},
      {{"--sync-setup", "https://cal.example.org/"}, "--sync-setup espera URL y USUARIO"},
      {{"--sync-setup", "https://cal.example.org/", "ana", "otra"},
       "--sync-setup espera URL y USUARIO"},
      {{"--remind-before=5"}, "--remind-before solo vale con --remind o --notify-at-login=yes"},
      {{"--notify", "--remind-before=5"},
       "--remind-before solo vale con --remind o --notify-at-login=yes"},
      {{"--notify-at-login=no", "--remind-before=5"},
       "--remind-before solo vale con --remind o --notify-at-login=yes"},
      {{"--remind", "--remind-before=-1"}, "--remind-before espera minutos de 0 a 1440, no «-1»"},
      {{"--remind", "--remind-before=1441"},
       "--remind-before espera minutos de 0 a 1440, no «1441»"},
      {{"--remind", "--remind-before=+5"}, "--remind-before espera minutos de 0 a 1440, no «+5»"},
      {{"--remind", "--remind-before=diez"},
       "--remind-before espera minutos de 0 a 1440, no «diez»"},
      {{"--remind", "--remind-before="}, "--remind-before espera minutos de 0 a 1440, no «»"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(Joined(arguments));
    const auto parsed = Parse(arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
    EXPECT_EQ(std::get<CommandLineError>(parsed).message, message);
  }
}

TEST_F(CommandLineTest, HomeMustNameAFolder) {
  for (const char* home : {"", "relativa"}) {
    SCOPED_TRACE(home);
    setenv("HOME", home, 1);
    const auto parsed = Parse({"--home"});
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
    EXPECT_EQ(std::get<CommandLineError>(parsed).message,
              "--home: la variable HOME no nombra una carpeta");
  }
  unsetenv("HOME");
  EXPECT_TRUE(std::holds_alternative<CommandLineError>(Parse({"--home"})));
  // Without --home, HOME is not read.
  EXPECT_TRUE(std::holds_alternative<CommandLine>(Parse({"--notify"})));
}

// The usage names every option of the parser and fits a terminal of 80 columns, counted in
// characters ("OPCIÓN" is six).
TEST_F(CommandLineTest, TheUsageNamesEveryOptionWithinTheWidth) {
  const std::string usage = UsageText();
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.back(), '\n');
  for (const char* option :
       {"-h, --help", "-v, --version", "-C, --directory DIR", "--home", "--export FICHERO",
        "--import FICHERO", "--notify ", "--notify-at-login yes|no", "--remind ",
        "--remind-before MIN", "--sync-setup URL USUARIO", "--sync ", "--sync-off", "--force"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    const QString line = QString::fromStdString(usage.substr(start, end - start));
    EXPECT_LE(line.size(), 80) << line.toStdString();
    start = end + 1;
  }
  EXPECT_EQ(UsageHint(), "Pruebe «mi-tarvel --help» para ver las opciones.");
}

}  // namespace
