/*
 * Implements the Prompter messages and questions with Qt message boxes and an input dialog. Each
 * is parented to the active window and titled with the application's display name. The Yes/No and
 * Yes/No/Cancel questions go through askQuestion, which relabels the buttons in Dutch and returns
 * the button pressed; the public methods map that button to a bool or a PromptAnswer.
 */
#include "MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Null when no window of the application is active; the box then opens without a parent.
QWidget *parentWindow()
{
    // A box opened over the active window (the progress window when it runs)
    // is never hidden behind it.
    return QApplication::activeWindow();
}

QString title()
{
    return QApplication::applicationDisplayName();
}

// The answers carry the club's language whether or not Qt's own translations
// are installed on the workstation.
QMessageBox::StandardButton askQuestion(const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, title(), text, buttons, parentWindow());
    box.setDefaultButton(defaultButton);
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {
        {QMessageBox::Yes, "&Ja"}, {QMessageBox::No, "&Nee"}, {QMessageBox::Cancel, "Annuleren"}};
    for (const auto &[button, caption] : captions) {
        if (QAbstractButton *shown = box.button(button))
            shown->setText(QString::fromUtf8(caption));
    }
    // exec() returns the pressed standard button as an int, cast back here.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void MessageBoxPrompter::warning(const QString &text)
{
    QMessageBox::warning(parentWindow(), title(), text);
}

void MessageBoxPrompter::information(const QString &text)
{
    QMessageBox::information(parentWindow(), title(), text);
}

void MessageBoxPrompter::plain(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, parentWindow());
    box.exec();
}

bool MessageBoxPrompter::confirm(const QString &text)
{
    // No is the default, so pressing Enter on the box does not confirm.
    return askQuestion(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

PromptAnswer MessageBoxPrompter::yesNoCancel(const QString &text)
{
    switch (askQuestion(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    // Cancel, and any other result, ends as Cancel.
    default:
        return PromptAnswer::Cancel;
    }
}

std::optional<QString> MessageBoxPrompter::askPassword(const QString &text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parentWindow(), title(), text, QLineEdit::Password, QString(), &ok);
    // A cancelled dialog gives nullopt, while an accepted empty field gives an empty string, so
    // the two stay apart.
    if (!ok)
        return std::nullopt;
    return answer;
}
