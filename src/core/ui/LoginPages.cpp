#include "LoginPages.h"

#include "core/HelpFiles.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TLoginPage::TLoginPage(QWidget *parent)
    : TUserDlgPage(Caption, HelpContext::Login, parent)
    , edtNaam(MakeUpperCaseEdit(QStringLiteral("edtNaam"), LoginTextLength, EchoText::Shown, this))
    , edtWachtwoord(MakeUpperCaseEdit(QStringLiteral("edtWachtwoord"), LoginTextLength, EchoText::Masked, this))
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
    : TUserDlgPage(Caption, HelpContext::NewPassword, parent)
    , edtWachtwoord(MakeUpperCaseEdit(QStringLiteral("edtNieuwWachtwoord"), LoginTextLength, EchoText::Masked, this))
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
    edtWachtwoord->clear();
}

TSetPasswordPage::TSetPasswordPage(QWidget *parent)
    : TUserDlgPage(Caption, HelpContext::Users, parent)
    , lblGebruiker(new QLabel(this))
    , edtWachtwoord(MakeUpperCaseEdit(QStringLiteral("edtWachtwoord"), LoginTextLength, EchoText::Masked, this))
    , edtControle(MakeUpperCaseEdit(QStringLiteral("edtControle"), LoginTextLength, EchoText::Masked, this))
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
    if (edtWachtwoord->text().trimmed() == edtControle->text().trimmed())
        return true;
    ShowStoredMessage(QStringLiteral("WrongPass"));
    edtControle->clear();
    edtControle->setFocus();
    return false;
}

QString TSetPasswordPage::password() const
{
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
