#include "platform/TMemo.h"

#include <QPlainTextEdit>

#include "platform/CodePage1252.h"

namespace {
QPlainTextEdit* AsEdit(QWidget* w) { return static_cast<QPlainTextEdit*>(w); }
}  // namespace

TMemo::TMemo(TForm& owner) : TControl(new QPlainTextEdit(ClientWidgetOf(owner))) {}
std::string TMemo::Text() const {
  // Lines inside the editor are separated by U+2029; on disk and for the program, by CR LF.
  QString text = AsEdit(Widget())->toPlainText();
  text.replace(QChar('\n'), QStringLiteral("\r\n"));
  return ToCp1252(text);
}
void TMemo::SetText(const std::string& text) {
  QString t = FromCp1252(text);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  AsEdit(Widget())->setPlainText(t);
}
void TMemo::Clear() { AsEdit(Widget())->clear(); }
void TMemo::AppendLine(const std::string& line) { SetText(Text() + line + "\r\n"); }
