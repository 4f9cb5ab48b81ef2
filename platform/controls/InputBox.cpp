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
#include "platform/runtime/CodePage1252.h"

namespace {

constexpr int kMaxLength = 255;
constexpr int kFieldWidth = 320;

InputBoxAnswerer& Answerer() {
  static InputBoxAnswerer answerer;
  return answerer;
}

// What one line of the appointments file can hold.
bool Accepted(QChar c) {
  const char16_t u = c.unicode();
  if (u == u'\0' || u == u'\n' || u == u'\r' || u == 0x1A) return false;
  return FitsCp1252(static_cast<char32_t>(u));
}

// Drops the refused characters instead of refusing the whole edit, so a paste keeps the rest of
// what it brought.
class LineValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override {
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
      if (Accepted(input[i])) {
        kept += input[i];
      } else if (i < pos) {
        --newPos;
      }
    }
    input = kept;
    pos = newPos;
    return Acceptable;
  }
};

QString Filtered(const QString& text) {
  QString kept;
  for (const QChar c : text)
    if (Accepted(c)) kept += c;
  return kept.left(kMaxLength);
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
