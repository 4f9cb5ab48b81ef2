// SPDX-License-Identifier: MIT
#include "platform/controls/InputBox.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <utility>

#include "platform/controls/Application.h"
#include "platform/controls/FocusReturn.h"
#include "platform/controls/ScreenCentre.h"
#include "platform/controls/TypedText.h"
#include "platform/runtime/CodePage1252.h"

namespace {

constexpr int kMaxLength = 255;
constexpr int kFieldWidth = 320;

InputBoxAnswerer& Answerer() {
  static InputBoxAnswerer answerer;
  return answerer;
}

// What one line of the appointments file can hold: no line break, NUL or Ctrl-Z, which are left
// out; a character outside code page 1252 shows as "?" (TypedText.h), as it will be stored.
QString Accepted(QStringView text) {
  QString kept = WithQuestionMarks(text);
  kept.removeIf([](QChar c) { return c == u'\0' || c == u'\n' || c == u'\r' || c == u'\x1A'; });
  return kept;
}

// Mends the edit instead of refusing it, so a paste keeps the rest of what it brought; the cursor
// stays after what was typed.
class LineValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override {
    const QString before = Accepted(QStringView(input).left(pos));
    input = before + Accepted(QStringView(input).mid(pos));
    pos = static_cast<int>(before.size());
    return Acceptable;
  }
};

QString Filtered(const QString& text) {
  return Accepted(text).left(kMaxLength);
}

std::string RunDialog(const std::string& caption, const std::string& prompt,
                      const std::string& defaultText) {
  QDialog dialog(Application.BoxParent(), Qt::Dialog | Qt::CustomizeWindowHint |
                                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                              Qt::MSWindowsFixedSizeDialogHint);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setWindowTitle(FromCp1252(caption));

  auto* label = new QLabel(FromCp1252(prompt), &dialog);
  label->setTextFormat(Qt::PlainText);
  auto* field = new QLineEdit(&dialog);
  field->setMaxLength(kMaxLength);
  field->setValidator(new LineValidator(field));
  field->setMinimumWidth(kFieldWidth);
  field->setText(FromCp1252(defaultText));
  field->selectAll();
  // Screen readers name the field by the prompt above it.
  field->setAccessibleName(label->text());

  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  ok->setDefault(true);
  cancel->setAutoDefault(false);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(label);
  layout->addWidget(field);
  layout->addLayout(buttons);

  field->setFocus();
  // Centred as a whole, frame included, at the size its layout gives it.
  dialog.adjustSize();
  CentreOnScreen(dialog);

  // Esc and the close button reject the dialog, as Cancel does.
  int result = QDialog::Rejected;
  {
    const FocusReturn focusBack;
    result = dialog.exec();
  }
  return result == QDialog::Accepted ? ToCp1252(field->text()) : defaultText;
}

}  // namespace

void SetInputBoxAnswerer(InputBoxAnswerer answerer) {
  Answerer() = std::move(answerer);
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultText) {
  if (Answerer()) {
    // A scripted answer is what a person typed into the field, so the field's rules apply to it.
    const std::optional<std::string> answer = Answerer()(caption, prompt, defaultText);
    return answer ? ToCp1252(Filtered(FromCp1252(*answer))) : defaultText;
  }
  if (!qApp) return defaultText;
  return RunDialog(caption, prompt, defaultText);
}
