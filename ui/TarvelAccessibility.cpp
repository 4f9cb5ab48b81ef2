// SPDX-License-Identifier: MIT
#include "ui/TarvelAccessibility.h"

#include "book/DateTexts.h"
#include "ui/Tarvel.h"

// The lists and the notes pane are named by the titles above them; a day of the calendar reads
// as the caption does; the background picture carries the program's title.
void NameControls(TfrmTarvel& w) {
  w.mmoNotas.SetAccessibleName(w.Label1.Caption());
  w.lstCalendario.SetAccessibleName(w.Label2.Caption());
  w.lstCalendarioViejo.SetAccessibleName(w.Label3.Caption());
  w.imgFondo.SetAccessibleName("Mi tarvel");
  w.calCalendario.SetDayNames(TitleDate);
}
