// SPDX-License-Identifier: MIT
// The main window as it is built: every control where the design puts it, what paints over what,
// hints, tab order, and the collapsed view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/PlatformSession.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FormatSettings.h"
#include "support/MainWindowFixture.h"
#include "ui/TarvelFiles.h"

namespace {

struct Placement {
  const char* name;
  const TControl* control;
  int left, top, width, height;
};

using LayoutTest = MainWindowTest;

TEST_F(LayoutTest, EveryControlStandsWhereTheDesignPutsIt) {
  const std::vector<Placement> table = {
      {"imgFondo", &window->imgFondo, 0, 0, 513, 525},
      {"spdNuevo", &window->spdNuevo, 27, 168, 25, 25},
      {"spdEliminar", &window->spdEliminar, 59, 168, 25, 25},
      {"spdAntes", &window->spdAntes, 96, 168, 25, 25},
      {"spdHoy", &window->spdHoy, 126, 168, 29, 25},
      {"spdDespues", &window->spdDespues, 160, 168, 25, 25},
      {"spdModificarFecha", &window->spdModificarFecha, 27, 481, 94, 18},
      {"spdVerViejo", &window->spdVerViejo, 197, 168, 25, 25},
      {"Label1", &window->Label1, 276, 14, 32, 13},
      {"Label2", &window->Label2, 44, 211, 28, 13},
      {"Label3", &window->Label3, 44, 390, 78, 13},
      {"Label4", &window->Label4, 264, 33, 113, 158},
      {"Label5", &window->Label5, 128, 482, 366, 16},
      {"spdAcerca", &window->spdAcerca, 233, 168, 25, 25},
      {"lstCalendario", &window->lstCalendario, 27, 230, 466, 132},
      {"calCalendario", &window->calCalendario, 26, 12, 231, 153},
      {"mmoNotas", &window->mmoNotas, 268, 33, 227, 159},
      {"lstCalendarioOculto", &window->lstCalendarioOculto, 158, 279, 321, 31},
      {"lstCalendarioViejo", &window->lstCalendarioViejo, 27, 410, 467, 60},
      {"LstCalendarioViejoOculto", &window->LstCalendarioViejoOculto, 158, 428, 321, 34},
  };
  for (const Placement& p : table) {
    SCOPED_TRACE(p.name);
    const TControl& c = *p.control;
    EXPECT_EQ(c.Left(), p.left);
    EXPECT_EQ(c.Top(), p.top);
    EXPECT_EQ(c.Width(), p.width);
    EXPECT_EQ(c.Height(), p.height);
  }
  EXPECT_FALSE(window->lstCalendarioOculto.Visible());
  EXPECT_FALSE(window->LstCalendarioViejoOculto.Visible());
}

TEST_F(LayoutTest, TheWindowOpensCollapsedWithItsDesignCaptionAndPlace) {
  EXPECT_EQ(window->Caption(), "Tarvel");
  EXPECT_EQ(window->ClientWidth(), 504);
  EXPECT_EQ(window->ClientHeight(), 376);
  EXPECT_EQ(window->Height(), 410);
  EXPECT_EQ(window->Left(), 349);
  EXPECT_EQ(window->Top(), 261);
  // The past appointments lie below the collapsed view.
  for (const TControl* c :
       std::vector<const TControl*>{&window->Label3, &window->lstCalendarioViejo,
                                    &window->spdModificarFecha, &window->Label5})
    EXPECT_GE(c->Top(), window->ClientHeight());
  EXPECT_LE(window->lstCalendario.Top() + window->lstCalendario.Height(), window->ClientHeight());
}

// The window's icon holds the design's 32 x 32 picture and the same sheet at the desktop's other
// sizes.
TEST_F(LayoutTest, TheWindowIconHoldsSeveralSizes) {
  const QIcon icon = window->Widget()->windowIcon();
  QList<QSize> sizes = icon.availableSizes();
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
  const QImage design = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(design, QImage(QStringLiteral(":/icon.png")).convertToFormat(QImage::Format_ARGB32));
}

TEST_F(LayoutTest, TextsAndHints) {
  const std::vector<std::pair<const TSpeedButton*, std::string>> hints = {
      {&window->spdNuevo, "Añadir cita"},
      {&window->spdEliminar, "Eliminar cita"},
      {&window->spdAntes, "Retroceder un mes"},
      {&window->spdDespues, "Avanzar un mes"},
      {&window->spdVerViejo, "Citas pasadas"},
      {&window->spdAcerca, "Acerca de..."},
      {&window->spdHoy, ""},
      {&window->spdModificarFecha, ""},
  };
  for (const auto& [button, hint] : hints)
    EXPECT_EQ(button->Widget()->toolTip(), QString::fromUtf8(hint.c_str())) << hint;
  EXPECT_EQ(window->spdHoy.Caption(), "Hoy");
  EXPECT_EQ(window->spdModificarFecha.Caption(), "Modificar fecha");
  EXPECT_EQ(window->Label1.Caption(), "Notas");
  EXPECT_EQ(window->Label2.Caption(), "Citas");
  EXPECT_EQ(window->Label3.Caption(), "Citas pasadas");
  EXPECT_EQ(window->Label5.Caption(),
            Ansi(" Advertencia: al cerrar la tarvel las citas pasadas se eliminarán "));
}

// What the window shows where controls overlap, in the expanded view: the picture lies under
// everything, Label4 over the picture, the memo over Label4.
TEST_F(LayoutTest, EachControlPaintsOverTheOnesBelowIt) {
  window->mmoNotas.SetText("comprar pan\r\nllamar al dentista");
  window->SetHeight(540);
  const QImage shown = window->ClientWidget()->grab().toImage();
  const QImage picture(QStringLiteral(":/background.jpg"));
  ASSERT_FALSE(picture.isNull());
  const QColor panel(206, 207, 231), titleBlue(33, 93, 198), black(0, 0, 0);
  const auto anyPixel = [&](const QRect& area, const std::function<bool(int, int)>& test) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (test(x, y)) return true;
    return false;
  };
  const auto differsFromPicture = [&](int x, int y) {
    return shown.pixelColor(x, y) != picture.pixelColor(x, y);
  };

  // Where nothing else stands, the picture itself.
  EXPECT_FALSE(anyPixel(QRect(0, 200, 20, 300), differsFromPicture));

  // The strip of Label4 left of the memo is wholly panel-coloured, not the picture's edge.
  const QRect strip(264, 33, 4, 158);
  EXPECT_FALSE(anyPixel(strip, [&](int x, int y) { return shown.pixelColor(x, y) != panel; }));
  EXPECT_TRUE(anyPixel(strip, [&](int x, int y) { return picture.pixelColor(x, y) != panel; }));
  // The memo's text shows where the memo covers Label4.
  EXPECT_TRUE(anyPixel(QRect(268, 33, 109, 30),
                       [&](int x, int y) { return shown.pixelColor(x, y) == black; }));

  // The titles and the warning line draw their blue letters over the picture.
  const auto areaOf = [](const TControl& c) {
    return QRect(c.Left(), c.Top(), c.Width(), c.Height());
  };
  for (const TControl* label :
       {&window->Label1, &window->Label2, &window->Label3, &window->Label5}) {
    EXPECT_TRUE(anyPixel(areaOf(*label),
                         [&](int x, int y) {
                           return shown.pixelColor(x, y) == titleBlue &&
                                  picture.pixelColor(x, y) != titleBlue;
                         }))
        << "label at " << label->Left() << "," << label->Top();
  }
  // Every button shows its glyph or caption over the picture.
  for (const TControl* button : {&window->spdNuevo, &window->spdEliminar, &window->spdAntes,
                                 &window->spdHoy, &window->spdDespues, &window->spdModificarFecha,
                                 &window->spdVerViejo, &window->spdAcerca}) {
    EXPECT_TRUE(anyPixel(areaOf(*button), differsFromPicture))
        << "button at " << button->Left() << "," << button->Top();
  }
}

TEST_F(LayoutTest, TabGoesFromTheNotesToTheCalendarToTheList) {
  // Tab goes from the notes to the calendar to the upcoming list; buttons never take the focus.
  std::vector<QWidget*> chain;
  for (QWidget* w = window->mmoNotas.Widget(); chain.size() < 200; w = w->nextInFocusChain()) {
    if (!chain.empty() && w == chain.front()) break;
    chain.push_back(w);
  }
  auto inChain = [&](const TControl& c) {
    return std::find(chain.begin(), chain.end(), c.Widget()) - chain.begin();
  };
  EXPECT_LT(inChain(window->calCalendario), inChain(window->lstCalendario));
  EXPECT_LT(inChain(window->lstCalendario), static_cast<long>(chain.size()));
  EXPECT_EQ(window->spdNuevo.Widget()->focusPolicy(), Qt::NoFocus);
}

using LocaleChangeTest = MainWindowTest;

// The test program runs under C.UTF-8: the settings read on the change are "/" and English names.
TEST_F(LocaleChangeTest, ShownDatesAndTheCaptionFollowTheNewSettings) {
  WatchLocaleChanges();
  FormatSettings.DateSeparator = '.';
  WriteFileBytes(kAppointmentsFile, "2024-03-06;uno\r\n2024-03-20;dos\r\n2024-03-01;vieja\r\n");
  CargarCitas();
  ActualizarFecha();
  window->lstCalendario.SetItemIndex(1);
  ASSERT_EQ(window->lstCalendario.Items[1], "20.03.2024 dos");

  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(qApp, &change);
  EXPECT_EQ(LinesOf(window->lstCalendario),
            (std::vector<std::string>{"06/03/2024 uno", "20/03/2024 dos"}));
  EXPECT_EQ(LinesOf(window->lstCalendarioViejo), std::vector<std::string>{"01/03/2024 vieja"});
  EXPECT_EQ(window->lstCalendario.ItemIndex(), 1);
  EXPECT_EQ(window->Caption(), "5 March 2024");
  // The shown date still reads back as its day.
  window->lstCalendarioClick(nullptr);
  EXPECT_EQ(window->calCalendario.CalendarDate(), EncodeDate(2024, 3, 20));
}

}  // namespace
