// The program entry: the application, its two windows, the message loop, and the windows'
// destruction in reverse order. The process always exits with code 0.
#include "platform/controls/Application.h"
#include "platform/controls/PlatformSession.h"
#include "platform/runtime/CodePage1252.h"
#include "ui/Tarvel.h"
#include "ui/frmAcercaDe.h"

int main(int argc, char** argv) {
  TPlatformSession platform(argc, argv);
  SetDesktopFileName(TARVEL_APP_ID);
  Application.Title = "Mi tarvel";
  Application.CreateForm(frmTarvel);
  Application.CreateForm(frmAcerca);
  frmTarvel->Show();
  Application.Run();
  Application.DestroyForms();
  return 0;
}
