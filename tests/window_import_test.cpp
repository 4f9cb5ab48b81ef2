// SPDX-License-Identifier: MIT
// A calendar that another start hands to the running window: its new events join the window's
// lists, shown and stored line for line, and are written at once; a file that is no calendar and
// a write that fails leave the lists and the file as they were.
#include <gtest/gtest.h>

#include <QDialog>
#include <cerrno>

#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/FileFaults.h"
#include "support/ErrorOf.h"
#include "support/MainWindowFixture.h"
#include "ui/TarvelFiles.h"
#include "ui/TarvelImport.h"

namespace {

using Texts = std::vector<std::string>;

// Two all-day events on 6 and 10 March 2024, one of them already in the diary, and one past.
constexpr const char* kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
    "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20240306\r\nSUMMARY:Médico\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20240310\r\nSUMMARY:uno\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:c\r\nDTSTART;VALUE=DATE:20240301\r\nSUMMARY:ayer\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// What the socket's thread and then the event loop do with what another start read from a file.
std::string ImportFile(const std::string& name) {
  return ImportIntoWindow(ReadFileBytes(name), name)();
}

class WindowImportTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    WriteFileBytes(kAppointmentsFile, kFile);
    CargarCitas();
    WriteFileBytes("cita.ics", kCalendar);
    window->Show();
  }
  Texts Shown() const { return Lines(window->lstCalendario); }
  Texts Stored() const { return Lines(window->lstCalendarioOculto); }

  static constexpr const char* kFile = "2024-03-08;dos\r\n2024-03-10;uno\r\n";
};

TEST_F(WindowImportTest, NewEventsJoinTheShownAndStoredListsAndTheFile) {
  EXPECT_EQ(ImportFile("cita.ics"),
            "0Añadidas: 1; ya estaban: 1; pasadas: 1; caracteres cambiados: 0.");
  EXPECT_EQ(Stored(), (Texts{Ansi("2024-03-06;Médico"), "2024-03-08;dos", "2024-03-10;uno"}));
  EXPECT_EQ(Shown(), (Texts{Ansi("06/03/2024 Médico"), "08/03/2024 dos", "10/03/2024 uno"}));
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile),
            Ansi("2024-03-06;Médico\r\n") + "2024-03-08;dos\r\n2024-03-10;uno\r\n");
  EXPECT_TRUE(messages.empty());

  // The same file again adds nothing.
  EXPECT_EQ(ImportFile("cita.ics"),
            "0Añadidas: 0; ya estaban: 2; pasadas: 1; caracteres cambiados: 0.");
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(WindowImportTest, AFileThatIsNoCalendarChangesNothing) {
  WriteFileBytes("lista.txt", "pan\r\nleche\r\n");
  EXPECT_EQ(ImportFile("lista.txt"),
            "1«lista.txt» no es un calendario iCalendar; el diario no ha cambiado.");
  EXPECT_EQ(Stored(), (Texts{"2024-03-08;dos", "2024-03-10;uno"}));
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), kFile);
}

// An organizer's invitation, its update and its cancellation, and a failed write of an update
// that puts back the line it took out.
TEST_F(WindowImportTest, AnUpdateReplacesItsLineAndACancellationTakesItOut) {
  const auto invitation = [](const char* method, const char* sequence, const char* day) {
    return std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nMETHOD:") + method +
           "\r\nBEGIN:VEVENT\r\nUID:inv@x\r\nSEQUENCE:" + sequence +
           "\r\nDTSTART;VALUE=DATE:" + day + "\r\nSUMMARY:Junta\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  };
  WriteFileBytes("inv.ics", invitation("REQUEST", "0", "20240309"));
  EXPECT_EQ(ImportFile("inv.ics"),
            "0Añadidas: 1; ya estaban: 0; pasadas: 0; caracteres cambiados: 0.");
  WriteFileBytes("inv.ics", invitation("REQUEST", "1", "20240311"));
  FailFileOperation(FileOp::Write, ENOSPC);
  EXPECT_EQ(ImportFile("inv.ics").substr(0, 1), "1");
  EXPECT_EQ(Stored(), (Texts{"2024-03-08;dos", "2024-03-09;Junta", "2024-03-10;uno"}));
  QCoreApplication::processEvents();
  messages.clear();

  EXPECT_EQ(ImportFile("inv.ics"),
            "0Añadidas: 1; ya estaban: 0; pasadas: 0; caracteres cambiados: 0; sustituidas: 1.");
  EXPECT_EQ(Stored(), (Texts{"2024-03-08;dos", "2024-03-10;uno", "2024-03-11;Junta"}));
  EXPECT_EQ(Shown(), (Texts{"08/03/2024 dos", "10/03/2024 uno", "11/03/2024 Junta"}));
  WriteFileBytes("inv.ics", invitation("CANCEL", "2", "20240311"));
  EXPECT_EQ(ImportFile("inv.ics"),
            "0Añadidas: 0; ya estaban: 0; pasadas: 0; caracteres cambiados: 0; anuladas: 1.");
  EXPECT_EQ(Stored(), (Texts{"2024-03-08;dos", "2024-03-10;uno"}));
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), kFile);
}

// Before the window is shown its start-up boxes may be up; once it is, a dialog a command opened.
TEST_F(WindowImportTest, AWindowNotUpOrInADialogAddsNothingAndSaysWhatItWaitsFor) {
  struct Case {
    bool shown;
    bool dialog;
    const char* answer;
  };
  const Case cases[] = {
      {false, true,
       "1la ventana de Mi Tarvel espera a que pulse Aceptar en su aviso; púlselo y vuelva a "
       "importar. El diario no ha cambiado."},
      {false, false,
       "1la ventana de Mi Tarvel se está abriendo o cerrando; vuelva a importar en un momento. El "
       "diario no ha cambiado."},
      {true, true,
       "1la ventana de Mi Tarvel tiene un cuadro de diálogo abierto; ciérrelo y vuelva a importar. "
       "El diario no ha cambiado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    if (c.shown)
      window->Show();
    else
      window->Hide();
    QDialog box;
    box.setModal(true);
    if (c.dialog) box.show();
    EXPECT_EQ(ImportFile("cita.ics"), c.answer);
    EXPECT_EQ(Stored(), (Texts{"2024-03-08;dos", "2024-03-10;uno"}));
    EXPECT_EQ(ReadFileBytes(kAppointmentsFile), kFile);
  }
}

TEST_F(WindowImportTest, AFailedWriteTakesTheNewLinesOutAndIsReported) {
  FailFileOperation(FileOp::Write, ENOSPC);
  EXPECT_EQ(ImportFile("cita.ics"),
            "1no se puede escribir Calendario.ddt: I/O error 28; el diario no ha cambiado.");
  EXPECT_EQ(Stored(), (Texts{"2024-03-08;dos", "2024-03-10;uno"}));
  EXPECT_EQ(Shown(), (Texts{"08/03/2024 dos", "10/03/2024 uno"}));
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), kFile);
  // The window reports it as every failed write, once the other start has its answer, and
  // names the rescue file that holds what it would have written.
  QCoreApplication::processEvents();
  const Texts boxes = MessageTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "I/O error 28.");
  EXPECT_EQ(boxes[1].rfind("No se pudo guardar Calendario.ddt.", 0), 0u) << boxes[1];
}

}  // namespace
