#pragma once

#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QWidget;

// The fields of the settings dialog that the federation set-up from a
// certificate fills.
struct CertificateSetupForm
{
    QWidget *dialog = nullptr;
    QCheckBox *bondsLid = nullptr;
    QCheckBox *kolibri = nullptr;
    QCheckBox *autoImport = nullptr;
    QLineEdit *bondsNaam = nullptr;
    QLineEdit *bondsNummer = nullptr;
    QLineEdit *guid = nullptr;
    QLineEdit *issuer = nullptr;
    QLineEdit *broker = nullptr;
    QLineEdit *schemaServer = nullptr;
    // Writes the dialog's settings (the INI file); false when it refused.
    std::function<bool()> save;
    QString storeFolder; // empty: the user's certificate store
};

// Fills the federation's settings from the club's certificate, asks whether
// to use the exchange and the automatic schema import, and offers to import
// the schemas at once.
void RunCertificateSetup(CertificateSetupForm &form);
