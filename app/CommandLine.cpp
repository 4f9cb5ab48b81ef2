// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

namespace {

// The toolkit's own options (one dash, then a word) and whether each takes a value: they go to
// the toolkit, never to the parser, so "-platform offscreen" keeps working.
struct ToolkitOption {
  std::string_view name;
  bool takesValue;
};
constexpr std::array kToolkitOptions{
    ToolkitOption{"-platform", true},        ToolkitOption{"-platformpluginpath", true},
    ToolkitOption{"-platformtheme", true},   ToolkitOption{"-plugin", true},
    ToolkitOption{"-display", true},         ToolkitOption{"-geometry", true},
    ToolkitOption{"-qwindowgeometry", true}, ToolkitOption{"-qwindowtitle", true},
    ToolkitOption{"-qwindowicon", true},     ToolkitOption{"-style", true},
    ToolkitOption{"-stylesheet", true},      ToolkitOption{"-session", true},
    ToolkitOption{"-reverse", false},        ToolkitOption{"-widgetcount", false},
    ToolkitOption{"-nograb", false},         ToolkitOption{"-dograb", false},
    ToolkitOption{"-sync", false},
};

// Our long options, which win over the toolkit's word of the same name ("--sync" is ours,
// "-sync" the toolkit's).
constexpr std::array<std::string_view, 14> kOurLongOptions{
    "help",       "version", "directory",       "home",   "export",
    "import",     "notify",  "notify-at-login", "remind", "remind-before",
    "sync-setup", "sync",    "sync-off",        "force"};

const ToolkitOption* FindToolkitOption(std::string_view argument) {
  // "--platform" is the toolkit's too.
  if (argument.size() > 2 && argument.substr(0, 2) == "--") {
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    if (std::find(kOurLongOptions.begin(), kOurLongOptions.end(), name) != kOurLongOptions.end())
      return nullptr;
    argument.remove_prefix(1);
  }
  const auto found =
      std::find_if(kToolkitOptions.begin(), kToolkitOptions.end(),
                   [argument](const ToolkitOption& o) { return o.name == argument; });
  return found == kToolkitOptions.end() ? nullptr : &*found;
}

struct Options {
  QCommandLineOption help{{"h", "help"}, "Muestra esta ayuda y termina."};
  QCommandLineOption version{{"v", "version"}, "Muestra el nombre y la versión y termina."};
  QCommandLineOption directory{
      {"C", "directory"}, "Abre el diario de la carpeta DIR, como si se iniciara allí.", "DIR"};
  QCommandLineOption home{"home",
                          "Abre el diario de la carpeta personal, como el menú del escritorio."};
  QCommandLineOption exportTo{"export",
                              "Escribe las citas del diario en FICHERO como calendario iCalendar "
                              "(\"-\": la salida estándar).",
                              "FICHERO"};
  QCommandLineOption importFrom{"import",
                                "Añade al diario los eventos del calendario FICHERO y dice "
                                "cuántos ha añadido.",
                                "FICHERO"};
  QCommandLineOption notify{"notify", "Avisa de las citas de hoy y de mañana y termina."};
  QCommandLineOption notifyAtLogin{
      "notify-at-login", "Avisa (yes) o no (no) de las citas al iniciar la sesión.", "yes|no"};
  QCommandLineOption remind{"remind",
                            "Avisa de las citas de hoy, de las de cada nuevo día y antes de cada "
                            "cita con hora (\"10:30 Dentista\") mientras dure la sesión."};
  QCommandLineOption remindBefore{
      "remind-before",
      "Con --remind, avisa MIN minutos antes de la hora de la cita (10; 0: a la hora); con "
      "--notify-at-login=yes, lo guarda para cada sesión.",
      "MIN"};
  QCommandLineOption syncSetup{
      "sync-setup", "Sincroniza el diario con el calendario CalDAV de URL como USUARIO."};
  QCommandLineOption sync{"sync", "Sincroniza el diario con su servidor CalDAV y termina."};
  QCommandLineOption syncOff{"sync-off", "Olvida el servidor CalDAV del diario."};
  QCommandLineOption force{"force",
                           "Con --sync: sigue aunque el diario o el servidor hayan perdido de "
                           "golpe todas las citas sincronizadas."};

  void AddTo(QCommandLineParser& parser) const {
    parser.addOptions({help, version, directory, home, exportTo, importFrom, notify, notifyAtLogin,
                       remind, remindBefore, syncSetup, sync, syncOff, force});
  }
};

std::string Utf8(const QString& text) {
  return text.toStdString();
}

// Our arguments are read one byte to one character (Latin-1), so a file name that is no text in
// the locale's encoding (say, Latin-1 bytes under a UTF-8 locale) comes back byte for byte: read
// as text, its bytes would turn into U+FFFD and name another file. Options are ASCII alike.
QString Argument(const char* bytes) {
  return QString::fromLatin1(bytes);
}

// A file or folder name as the system takes it, byte for byte as it was given.
std::string Bytes(const QString& argument) {
  return argument.toLatin1().toStdString();
}

// An argument as text, for a server's address, a user name or a message.
std::string Text(const QString& argument) {
  return QString::fromLocal8Bit(argument.toLatin1()).toStdString();
}

// The option named last on the line before a missing value, for the error's text.
std::string OptionMissingItsValue(const QStringList& arguments) {
  for (const char* name :
       {"-C", "--directory", "--export", "--import", "--notify-at-login", "--remind-before"})
    if (!arguments.isEmpty() && arguments.last() == QLatin1String(name)) return name;
  return {};
}

// The toolkit's arguments go to toolkit as they are; the rest, the program's name first, is ours.
QStringList SplitOffToolkitArguments(int argc, char** argv, std::vector<std::string>& toolkit) {
  QStringList ours;
  if (argc > 0) {
    toolkit.emplace_back(argv[0]);
    ours << Argument(argv[0]);
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (const ToolkitOption* option = FindToolkitOption(argument)) {
      toolkit.emplace_back(argument);
      if (option->takesValue && i + 1 < argc) toolkit.emplace_back(argv[++i]);
      continue;
    }
    ours << Argument(argv[i]);
  }
  return ours;
}

// Why the parser could not read our arguments.
CommandLineError NotParsed(const QCommandLineParser& parser, const QStringList& ours) {
  if (!parser.unknownOptionNames().isEmpty()) {
    const QString name = parser.unknownOptionNames().first();
    return CommandLineError{"opción desconocida: " +
                            Text(name.size() == 1 ? "-" + name : "--" + name)};
  }
  const std::string missing = OptionMissingItsValue(ours);
  return CommandLineError{missing.empty() ? "falta el valor de una opción"
                                          : "falta el valor de la opción " + missing};
}

// Each step below takes its options into line, or says why the line cannot be taken.
using Refusal = std::optional<CommandLineError>;
using Step = Refusal (*)(const Options&, const QCommandLineParser&, CommandLine&);

// One action at a time.
Refusal TakeAction(const Options& options, const QCommandLineParser& parser, CommandLine& line) {
  std::vector<CommandLine::Action> actions;
  const auto asks = [&](const QCommandLineOption& option, CommandLine::Action action) {
    if (parser.isSet(option)) actions.push_back(action);
  };
  asks(options.help, CommandLine::Action::PrintHelp);
  asks(options.version, CommandLine::Action::PrintVersion);
  asks(options.exportTo, CommandLine::Action::Export);
  asks(options.importFrom, CommandLine::Action::Import);
  asks(options.notify, CommandLine::Action::Notify);
  asks(options.notifyAtLogin, CommandLine::Action::NotifyAtLogin);
  asks(options.remind, CommandLine::Action::Remind);
  asks(options.syncSetup, CommandLine::Action::SyncSetup);
  asks(options.sync, CommandLine::Action::Sync);
  asks(options.syncOff, CommandLine::Action::SyncOff);
  // Help and version win over everything else, as with every program of the desktop.
  if (parser.isSet(options.help))
    actions = {CommandLine::Action::PrintHelp};
  else if (parser.isSet(options.version))
    actions = {CommandLine::Action::PrintVersion};
  if (actions.size() > 1) return CommandLineError{"las opciones se piden de una en una"};
  if (!actions.empty()) line.action = actions.front();
  return std::nullopt;
}

// -C DIR or --home.
Refusal TakeFolder(const Options& options, const QCommandLineParser& parser, CommandLine& line) {
  if (parser.isSet(options.directory)) {
    line.directory = Bytes(parser.value(options.directory));
    if (line.directory.empty()) return CommandLineError{"falta el valor de la opción -C"};
  }
  if (parser.isSet(options.home)) {
    if (parser.isSet(options.directory)) return CommandLineError{"-C y --home no pueden ir juntas"};
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
      return CommandLineError{"--home: la variable HOME no nombra una carpeta"};
    line.directory = home;
  }
  return std::nullopt;
}

Refusal TakeRemindBefore(const Options& options, const QCommandLineParser& parser,
                         CommandLine& line) {
  if (!parser.isSet(options.remindBefore)) return std::nullopt;
  if (line.action != CommandLine::Action::Remind &&
      !(line.action == CommandLine::Action::NotifyAtLogin &&
        parser.value(options.notifyAtLogin) == "yes"))
    return CommandLineError{"--remind-before solo vale con --remind o --notify-at-login=yes"};
  bool number = false;
  const QString value = parser.value(options.remindBefore);
  const int minutes = value.toInt(&number);
  // At most a day ahead: a reminder of tomorrow's appointment comes today at the earliest.
  if (!number || minutes < 0 || minutes > 24 * 60 || value.startsWith('+'))
    return CommandLineError{"--remind-before espera minutos de 0 a 1440, no «" + Text(value) + "»"};
  line.remindBefore = minutes;
  return std::nullopt;
}

// --notify-at-login=yes|no.
Refusal TakeLogInChoice(const Options& options, const QCommandLineParser& parser,
                        CommandLine& line) {
  // The log-in entry is the user's, one for the session: it names no folder.
  if (line.action == CommandLine::Action::NotifyAtLogin &&
      (parser.isSet(options.directory) || parser.isSet(options.home)))
    return CommandLineError{
        "--notify-at-login no admite -C ni --home: avisa del diario de la "
        "carpeta personal"};
  if (!parser.isSet(options.notifyAtLogin)) return std::nullopt;
  const QString value = parser.value(options.notifyAtLogin);
  if (value != "yes" && value != "no")
    return CommandLineError{"--notify-at-login espera yes o no, no «" + Text(value) + "»"};
  line.notifyAtLogin = value == "yes";
  return std::nullopt;
}

// The file of --export or --import.
Refusal TakeFile(const Options& options, const QCommandLineParser& parser, CommandLine& line) {
  if (parser.isSet(options.exportTo)) line.file = Bytes(parser.value(options.exportTo));
  if (parser.isSet(options.importFrom)) line.file = Bytes(parser.value(options.importFrom));
  if ((line.action == CommandLine::Action::Export || line.action == CommandLine::Action::Import) &&
      line.file.empty())
    return CommandLineError{"falta el nombre del fichero"};
  return std::nullopt;
}

Refusal TakeForce(const Options& options, const QCommandLineParser& parser, CommandLine& line) {
  if (!parser.isSet(options.force)) return std::nullopt;
  if (line.action != CommandLine::Action::Sync)
    return CommandLineError{"--force solo va con --sync"};
  line.force = true;
  return std::nullopt;
}

// The words that are no option: --sync-setup's URL and USER, or a calendar file alone.
Refusal TakeWords(const Options&, const QCommandLineParser& parser, CommandLine& line) {
  const QStringList rest = parser.positionalArguments();
  if (line.action == CommandLine::Action::SyncSetup) {
    if (rest.size() != 2) return CommandLineError{"--sync-setup espera URL y USUARIO"};
    line.syncUrl = Text(rest[0]);
    line.syncUser = Text(rest[1]);
  } else if (rest.size() == 1 && line.action == CommandLine::Action::OpenWindow) {
    line.action = CommandLine::Action::OpenCalendar;
    line.file = Bytes(rest.first());
  } else if (!rest.isEmpty() && line.action != CommandLine::Action::PrintHelp &&
             line.action != CommandLine::Action::PrintVersion) {
    return CommandLineError{"argumento de más: " +
                            Text(rest[line.action == CommandLine::Action::OpenWindow ? 1 : 0])};
  }
  return std::nullopt;
}

// The files are the user's, named from where the program was started, not from -C's folder.
void MakeFileAbsolute(std::string& file) {
  if (file.empty() || file == "-" || file.front() == '/') return;
  if (char* here = ::getcwd(nullptr, 0)) {
    file = (std::filesystem::path(here) / file).lexically_normal().string();
    std::free(here);
  }
}

}  // namespace

std::variant<CommandLine, CommandLineError> ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  const QStringList ours = SplitOffToolkitArguments(argc, argv, line.toolkitArguments);
  const Options options;
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  options.AddTo(parser);
  if (!parser.parse(ours)) return NotParsed(parser, ours);
  // In this order: where the line is wrong in two ways, the first step's reason is told.
  constexpr Step kSteps[] = {TakeAction, TakeFolder, TakeRemindBefore, TakeLogInChoice,
                             TakeFile,   TakeForce,  TakeWords};
  for (const Step step : kSteps) {
    if (Refusal refusal = step(options, parser, line)) return *std::move(refusal);
    // Help and version are answered whatever else the line holds.
    if (line.action == CommandLine::Action::PrintHelp ||
        line.action == CommandLine::Action::PrintVersion)
      return line;
  }
  MakeFileAbsolute(line.file);
  return line;
}

namespace {

constexpr qsizetype kUsageWidth = 79;
constexpr qsizetype kOptionColumn = 28;

// Words of text from the option column on, wrapped at the usage's width; the first line goes on
// after left, the others are indented to the column. Counted in characters, not bytes.
std::string OptionLines(const QString& left, const QString& text) {
  QString out = left;
  if (out.size() + 2 > kOptionColumn)
    out += "\n" + QString(kOptionColumn, ' ');
  else
    out += QString(kOptionColumn - out.size(), ' ');
  qsizetype column = kOptionColumn;
  bool first = true;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    if (!first && column + 1 + word.size() > kUsageWidth) {
      out += "\n" + QString(kOptionColumn, ' ');
      column = kOptionColumn;
      first = true;
    }
    if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  return Utf8(out) + "\n";
}

}  // namespace

std::string UsageText() {
  const Options options;
  // The toolkit's help text is in English: the words here are ours.
  std::string text =
      "Uso: mi-tarvel [OPCIÓN] [CALENDARIO.ics]\n"
      "Mi Tarvel, un diario de citas. Sin opciones abre la ventana del diario de la\n"
      "carpeta actual; desde el menú del escritorio, el de la carpeta personal. Con un\n"
      "CALENDARIO.ics añade sus eventos al diario y lo dice en una ventana.\n\n"
      "Opciones:\n";
  const QList<QCommandLineOption> all{
      options.help,     options.version,      options.directory, options.home,
      options.exportTo, options.importFrom,   options.notify,    options.notifyAtLogin,
      options.remind,   options.remindBefore, options.syncSetup, options.sync,
      options.syncOff,  options.force};
  for (const QCommandLineOption& option : all) {
    QString names;
    for (const QString& name : option.names())
      names += (names.isEmpty() ? "" : ", ") + QString(name.size() == 1 ? "-" : "--") + name;
    if (option.names().size() == 1) names = "    " + names;  // under the long names
    if (!option.valueName().isEmpty()) names += " " + option.valueName();
    if (option.names().contains("sync-setup")) names += " URL USUARIO";
    text += OptionLines("  " + names, option.description());
  }
  text +=
      "\nEjemplos:\n"
      "  mi-tarvel --export citas.ics        las citas, para otro calendario\n"
      "  mi-tarvel --export - | less         las citas en la salida estándar\n"
      "  mi-tarvel -C ~/trabajo --import invitacion.ics\n"
      "                                      los eventos, al diario de ~/trabajo\n"
      "\nLos datos del diario están en Calendario.ddt, Tarvel.ddt y Tarvel.ini. Estado de\n"
      "salida: 0 bien, 1 error, 2 línea de órdenes incorrecta.\n";
  return text;
}

std::string UsageHint() {
  return "Pruebe «mi-tarvel --help» para ver las opciones.";
}
