/*
 * Builds the login and password pages of the parameter dialog and the LoginQuestions adapter that
 * shows them. Each page is a TUserDlgPage built from a caption and a number passed to the base
 * class. Its upper-case edits are limited to LoginTextLength, and it overrides the first focus
 * widget, clearing when shown and, for one page, checking on OK. TUserDlgLogin owns one TUserDlg,
 * adds a login page and a new-password page to it, and answers each question by executing the
 * matching page and reading its edits.
 */
#include "LoginPages.h"

#include "shared/ui/WidgetKit.h"
#include "shared/Messages.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *makeUpperCaseEdit(const QString &objectName, bool masked, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    ForceUpperCase(edit, LoginTextLength);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TLoginPage::TLoginPage(QWidget *parent)
    : TUserDlgPage(Caption, 151, parent)
    , edtNaam(makeUpperCaseEdit(QStringLiteral("edtNaam"), false, this))
    , edtWachtwoord(makeUpperCaseEdit(QStringLiteral("edtWachtwoord"), true, this))
{
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Naam van de gebruiker"), edtNaam);
    layout->addRow(QStringLiteral("Wachtwoord"), edtWachtwoord);
}

QWidget *TLoginPage::initialFocus() const
{
    return edtNaam;
}

TNewPasswordPage::TNewPasswordPage(QWidget *parent)
    : TUserDlgPage(Caption, 140, parent)
    , edtWachtwoord(makeUpperCaseEdit(QStringLiteral("edtNieuwWachtwoord"), true, this))
{
    auto *text =
        new QLabel(QStringLiteral("U heeft een nieuw wachtwoord opgegeven. Voer dit nogmaals in ter controle"), this);
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(edtWachtwoord);
}

QWidget *TNewPasswordPage::initialFocus() const
{
    return edtWachtwoord;
}

void TNewPasswordPage::pageShown()
{
    // The edit is cleared each time the page is shown, so a retype from an earlier question never
    // carries over.
    edtWachtwoord->clear();
}

TSetPasswordPage::TSetPasswordPage(QWidget *parent)
    : TUserDlgPage(Caption, 148, parent)
    , lblGebruiker(new QLabel(this))
    , edtWachtwoord(makeUpperCaseEdit(QStringLiteral("edtWachtwoord"), true, this))
    , edtControle(makeUpperCaseEdit(QStringLiteral("edtControle"), true, this))
{
    auto *layout = new QFormLayout(this);
    layout->addRow(lblGebruiker);
    layout->addRow(QStringLiteral("Wachtwoord"), edtWachtwoord);
    layout->addRow(QStringLiteral("Nogmaals ter controle"), edtControle);
}

void TSetPasswordPage::setUserName(const QString &name)
{
    lblGebruiker->setText(QStringLiteral("Gebruiker: ") + name);
}

QWidget *TSetPasswordPage::initialFocus() const
{
    return edtWachtwoord;
}

void TSetPasswordPage::pageShown()
{
    edtWachtwoord->clear();
    edtControle->clear();
}

bool TSetPasswordPage::acceptPage()
{
    // Both texts are compared after trimming, so "ABC " matches "ABC", and two empty edits also
    // match.
    if (edtWachtwoord->text().trimmed() == edtControle->text().trimmed())
        return true;
    // On a mismatch only the retype edit is cleared and focused, so the first entry is kept;
    // returning false refuses the OK.
    ShowStoredMessage(QStringLiteral("WrongPass"));
    edtControle->clear();
    edtControle->setFocus();
    return false;
}

QString TSetPasswordPage::password() const
{
    // The text is trimmed as in acceptPage, so the password returned is the text that was checked.
    return edtWachtwoord->text().trimmed();
}

TUserDlgLogin::TUserDlgLogin(QWidget *parent)
    : dlg(parent)
    , loginPage(dlg.addPage<TLoginPage>())
    , newPasswordPage(dlg.addPage<TNewPasswordPage>())
{}

bool TUserDlgLogin::askNameAndPassword(QString *name, QString *password)
{
    if (!dlg.execPage(loginPage))
        return false;
    *name = loginPage->nameEdit()->text();
    *password = loginPage->passwordEdit()->text();
    return true;
}

bool TUserDlgLogin::askPasswordAgain(QString *retyped)
{
    if (!dlg.execPage(newPasswordPage))
        return false;
    *retyped = newPasswordPage->passwordEdit()->text();
    return true;
}
