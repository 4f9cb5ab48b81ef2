// SPDX-License-Identifier: MIT
#include "caldav/SyncCommands.h"

#include <QCoreApplication>
#include <chrono>
#include <clocale>
#include <cstdio>

#include "caldav/CalendarDiscovery.h"
#include "caldav/CalendarSync.h"
#include "caldav/DiaryFileSide.h"
#include "caldav/SecretStore.h"
#include "caldav/SyncError.h"
#include "caldav/SyncLock.h"
#include "caldav/SyncPaths.h"
#include "caldav/SyncSetup.h"
#include "caldav/SyncState.h"
#include "caldav/TerminalInput.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// Carries out set-up, sync and switch-off for the diary in the current folder. The Run functions
// pass their command to Guarded, which turns a std::exception into a message and exit code 1.
// SetUp asks for the password, finds the calendars and stores password and set-up; Sync needs both
// and reads them back; Off removes them together with the sync state. The folder is relative, so
// the working directory must not change while a command runs.
const std::filesystem::path kThisFolder = ".";
constexpr int kPasswordTries = 3;

int Fail(const std::string& message) {
  std::fprintf(stderr, "mi-tarvel: %s\n", message.c_str());
  return 1;
}

// Qt Network wants an application object for its event loop; no display is needed.
struct CoreApplication {
  // Qt keeps references to argc and argv, so they live beside app and are declared before it, to
  // be built first and destroyed last. name is a writable array because argv holds char*: nine
  // characters and the ending null.
  int argc = 1;
  char name[10] = "mi-tarvel";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
};

// Reads the bytes as unsigned, so the UTF-8 bytes of an accented letter (0xC3 0xB1 for ñ) pass; as
// negative signed values they would count as below 0x20.
bool HasControlCharacter(const std::string& text) {
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

QUrl CheckedAddress(const std::string& given) {
  // A bare host name, as phones take it, is the server's https address.
  std::string text = given;
  if (text.find("://") == std::string::npos && !text.empty() && text.front() != '/')
    text = "https://" + text;
  // StrictMode makes a malformed address invalid where the tolerant mode would try to mend it.
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() ||
      (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
      url.host().isEmpty())
    throw SyncError("la dirección " + given + " no es una dirección http:// o https:// válida");
  if (!url.userInfo().isEmpty())
    throw SyncError(
        "la dirección no debe llevar usuario ni contraseña: el usuario va aparte, y "
        "la contraseña se pide");
  return url;
}

// No answer at all counts as no, and so does any text not listed here.
bool SaysYes(const std::optional<std::string>& answer) {
  if (!answer) return false;
  const QString text = QString::fromStdString(*answer).trimmed().toLower();
  return text == QLatin1String("s") || text == QStringLiteral("sí") ||
         text == QLatin1String("si") || text == QLatin1String("y") || text == QLatin1String("yes");
}

FoundCalendar ChooseCalendar(const std::vector<FoundCalendar>& calendars) {
  // A single calendar is taken without a question. An empty list goes on to the range check below,
  // which no number passes.
  if (calendars.size() == 1) return calendars.front();
  std::fputs("Calendarios de este usuario:\n", stderr);
  for (std::size_t i = 0; i < calendars.size(); ++i)
    std::fprintf(stderr, "  %zu) %s  %s\n", i + 1, calendars[i].name.toStdString().c_str(),
                 calendars[i].url.toDisplayString().toStdString().c_str());
  const std::optional<std::string> answer = ReadAnswer("Número del calendario: ");
  bool ok = false;
  // ok stays false without an answer and is cleared for text such as 2a, so neither is taken for a
  // number. An answer of 2 picks index 1.
  const int chosen = answer ? QString::fromStdString(*answer).trimmed().toInt(&ok) : 0;
  if (!ok || chosen < 1 || chosen > static_cast<int>(calendars.size()))
    throw SyncError("no se eligió ningún calendario: nada ha cambiado");
  return calendars[static_cast<std::size_t>(chosen - 1)];
}

int SetUp(const std::string& address, const std::string& user) {
  CoreApplication application;
  const QUrl url = CheckedAddress(address);
  if (user.empty() || HasControlCharacter(user)) throw SyncError("el usuario no es válido");
  // Gives a password that is not empty, or throws; it is called only before anything has been
  // stored.
  const auto askPassword = [&] {
    std::optional<std::string> answer =
        ReadPassword("Contraseña de " + user + " en " + url.host().toStdString() + ": ");
    if (!answer || answer->empty())
      throw SyncError("no se dio ninguna contraseña: nada ha cambiado");
    return *answer;
  };
  std::string password = askPassword();

  QByteArray trusted;
  std::vector<FoundCalendar> calendars;
  // Each pass builds a new client with the current password and trusted fingerprint. Finding the
  // calendars ends the loop; a 401 or a refused certificate leads to a question and another pass,
  // and other failures are thrown on.
  for (int refused = 0;;) {
    DavClient client(url, QString::fromStdString(user), QString::fromStdString(password), trusted);
    DavReply refusal;
    try {
      calendars = FindCalendars(client, url, &refusal);
      break;
    } catch (const SyncError&) {
      // With kPasswordTries at 3, the first and second 401 ask again and the third throws.
      if (refusal.status == 401) {
        // A mistyped password is asked again, a few times, as a log-in does.
        if (++refused == kPasswordTries)
          throw SyncError("el servidor no acepta el usuario " + user +
                          " con esa contraseña (401), tras " + std::to_string(kPasswordTries) +
                          " intentos: nada ha cambiado");
        std::fputs("El servidor no acepta el usuario o la contraseña (401). Pruebe otra vez.\n",
                   stderr);
        password = askPassword();
        continue;
      }
      // The certificate is asked about once: a refusal that comes with a fingerprint already in
      // trusted is passed on, or the question could repeat without end.
      if (!refusal.certificateRefused || !trusted.isEmpty()) throw;
      std::fprintf(stderr,
                   "El certificado de %s no se puede verificar: %s\n"
                   "Huella SHA-256: %s\n",
                   url.host().toStdString().c_str(),
                   refusal.certificateErrors.toStdString().c_str(),
                   refusal.certificateSha256.constData());
      if (!SaysYes(ReadAnswer("¿Confiar en este certificado, y solo en este? (s/N): ")))
        throw SyncError("certificado no aceptado: nada ha cambiado");
      // The next pass hands this fingerprint to the client, and the set-up keeps it for Sync to
      // use.
      trusted = refusal.certificateSha256;
    }
  }
  const FoundCalendar calendar = ChooseCalendar(calendars);

  SyncSetup setup{calendar.url.toString(QUrl::FullyEncoded).toStdString(), user,
                  trusted.toStdString()};
  // Read before SaveSyncSetup writes the new one, as its address and user tell which older
  // password to forget.
  const std::optional<SyncSetup> previous = LoadSyncSetup(kThisFolder);
  const std::string diary = DiaryKey(kThisFolder);
  // Stored first, so that a set-up is saved only once its password is in the store.
  StorePassword(setup.collectionUrl, setup.user, diary, password);
  try {
    SaveSyncSetup(kThisFolder, setup);
  } catch (const SyncError&) {
    ForgetPassword(setup.collectionUrl, setup.user, diary, false);
    throw;
  }
  // With address and user unchanged, the old set-up names the very password just stored, so it
  // must not be forgotten then.
  if (previous &&
      (previous->collectionUrl != setup.collectionUrl || previous->user != setup.user)) {
    // The new set-up already stands, so failing to clear the old password does not fail the
    // command.
    try {
      ForgetPassword(previous->collectionUrl, previous->user, diary,
                     !AnotherDiaryUses(kThisFolder, previous->collectionUrl, previous->user));
    } catch (const SyncError&) {
    }
  }
  std::printf("Sincronización configurada con %s (usuario %s). Sincronice con --sync.\n",
              calendar.url.toDisplayString().toStdString().c_str(), user.c_str());
  return 0;
}

int Sync(bool force) {
  const std::optional<SyncSetup> setup = LoadSyncSetup(kThisFolder);
  if (!setup)
    throw SyncError(
        "este diario no tiene sincronización: configúrela con --sync-setup URL USUARIO");
  // Looked up before the lock is waited for, so a missing password is told without that delay.
  const std::optional<std::string> password =
      LookUpPassword(setup->collectionUrl, setup->user, DiaryKey(kThisFolder));
  if (!password)
    throw SyncError("el almacén de contraseñas no tiene la de " + setup->user +
                    ": vuelva a hacer --sync-setup");
  CoreApplication application;
  GetFormatSettings();
  // Another sync of the diary (a window's, another command's) is waited for a while.
  const SyncLock lock(kThisFolder, std::chrono::seconds(20));
  // Declared after lock and so destroyed before it: the diary side is gone by the time another
  // sync can enter.
  DiaryFileSide diary;
  const SyncTarget target{kThisFolder,
                          QUrl(QString::fromStdString(setup->collectionUrl)),
                          QString::fromStdString(setup->user),
                          QString::fromStdString(*password),
                          QByteArray::fromStdString(setup->trustedCertificate),
                          nullptr,
                          force};
  const SyncReport report = SyncCalendar(target, diary);
  std::printf("%s\n", DescribeReport(report).c_str());
  return 0;
}

int Off() {
  const std::optional<SyncSetup> setup = LoadSyncSetup(kThisFolder);
  if (!setup) {
    std::puts("Este diario no tenía sincronización.");
    return 0;
  }
  std::optional<std::string> secretProblem;
  // A failing secret store must not keep the sync configured: the problem is remembered, set-up
  // and state are still removed, and the message with exit code 1 comes last.
  try {
    ForgetPassword(setup->collectionUrl, setup->user, DiaryKey(kThisFolder),
                   !AnotherDiaryUses(kThisFolder, setup->collectionUrl, setup->user));
  } catch (const SyncError& error) {
    secretProblem = error.what();
  }
  RemoveSyncSetup(kThisFolder);
  RemoveSyncState(kThisFolder);
  if (secretProblem)
    return Fail("sincronización quitada, pero la contraseña no se pudo borrar: " + *secretProblem);
  std::puts("Sincronización quitada: este diario ya no se sincroniza.");
  return 0;
}

int Guarded(const std::function<int()>& command) {
  try {
    return command();
  } catch (const SyncError& error) {
    return Fail(error.what());
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}

}  // namespace

int RunSyncSetup(const std::string& url, const std::string& user) {
  return Guarded([&] { return SetUp(url, user); });
}

int RunSync(bool force) {
  return Guarded([force] { return Sync(force); });
}

int RunSyncOff() {
  return Guarded(Off);
}
