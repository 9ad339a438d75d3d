#include "MessageBoxPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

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
    return QMessageBox::question(parentWindow(), title(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

PromptAnswer MessageBoxPrompter::yesNoCancel(const QString &text)
{
    switch (QMessageBox::question(parentWindow(), title(), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        return PromptAnswer::Cancel;
    }
}

std::optional<QString> MessageBoxPrompter::askPassword(const QString &text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parentWindow(), title(), text, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}
