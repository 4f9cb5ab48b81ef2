// SPDX-License-Identifier: MIT
// The program entry: the diary's folder held for the run, the application, its two windows, the
// message loop, and the windows' destruction in reverse order. The process always exits with
// code 0.
#include <chrono>
#include <exception>
#include <vector>

#include "book/DiaryFiles.h"
#include "book/DiaryReadAhead.h"
#include "platform/controls/Application.h"
#include "platform/controls/PlatformSession.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DiaryFolder.h"
#include "platform/runtime/QtMainThread.h"
#include "ui/Tarvel.h"
#include "ui/TarvelFiles.h"
#include "ui/frmAcercaDe.h"
#include "util/Utilidades.h"

namespace {

constexpr auto kEsperaAlPrimero = std::chrono::seconds(2);

// Another run has this diary open: it shows its window, and this one touches no file. Only when
// it does not answer does this run say so itself.
int SegundoInicio(const DiaryFolder& carpeta, int& argc, char** argv) {
  if (carpeta.AskHolderToRaise(kEsperaAlPrimero)) return 0;
  TPlatformSession platform(argc, argv);
  SetDesktopFileName(TARVEL_APP_ID);
  Application.Title = "Mi tarvel";
  MostrarMensaje(Ansi("Mi Tarvel ya está abierto en esta carpeta."), Application.Title, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything runs beside this (the reading ahead, the engine's parts).
  ClaimQtMainThread();
  // Before any file is read: the folder of the diary is this run's alone.
  DiaryFolder carpeta = DiaryFolder::Hold(".");
  if (!carpeta.Held()) return SegundoInicio(carpeta, argc, argv);

  // The files are mended first, then read ahead while the application and its windows are made
  // (book/DiaryReadAhead, beside this as the engine runs it). A failed repair is shown once there
  // is an application to show it.
  const std::vector<std::exception_ptr> reparaciones = RepararArchivos();
  LecturaDelDiario lectura;
  // The collator's locale is the application's: the collator is made as soon as it exists.
  TPlatformSession platform(argc, argv, [&lectura] { lectura.LocaleDeColacionListo(); });
  lectura.AjustesListos();
  SetDesktopFileName(TARVEL_APP_ID);
  Application.Title = "Mi tarvel";
  carpeta.AnswerRaiseRequests([] { Application.BringToFront(); });
  // A box's loop may take a change of the locale settings, which the reading uses.
  if (!reparaciones.empty()) lectura.Esperar();
  for (const std::exception_ptr& error : reparaciones)
    Application.Guard([&error] { std::rethrow_exception(error); });
  UsarLecturaDelDiario(&lectura);
  Application.CreateForm(frmTarvel);
  UsarLecturaDelDiario(nullptr);
  Application.CreateForm(frmAcerca);
  frmTarvel->Show();
  Application.Run();
  Application.DestroyForms();
  return 0;
}
