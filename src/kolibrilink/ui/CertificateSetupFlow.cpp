/*
 * Sets up the federation link from an installed certificate. It lists the usable certificates and
 * lets the user pick one when there are several. It then copies that certificate's federation
 * name, club number, unit and issuer into the settings dialog. After that it asks about the broker
 * address, the exchange and automatic schema import. The dialog title shows progress, and `finish`
 * restores it on every exit. The schema import runs only after `form.save` has written the
 * settings, because the library reads the INI file itself. Once the import is done, the member
 * data is told its field definitions changed and is reloaded.
 */
#include "CertificateSetupFlow.h"

#include "kolibrilink/CertificateSetup.h"
#include "kolibrilink/LibraryCall.h"
#include "members/DmLeden.h"
#include "shared/IniSettings.h"
#include "shared/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>

void RunCertificateSetup(CertificateSetupForm &form)
{
    Prompter &prompter = Prompter::current();
    // The original title is kept here because it is replaced twice during the flow; `finish` puts
    // it back.
    const QString caption = form.dialog->windowTitle();
    form.dialog->setWindowTitle(QStringLiteral("Bondsinformatie"));
    // The wait cursor covers only the certificate listing and is restored before any message
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const QList<FederationCertificate> certificates = ListFederationCertificates(&error, form.storeFolder);
    QApplication::restoreOverrideCursor();
    // Every early exit is written as `return finish();`, which works because finish returns void.
    const auto finish = [&] { form.dialog->setWindowTitle(caption); };
    if (!error.isEmpty()) {
        prompter.warning(error);
        return finish();
    }
    if (certificates.isEmpty()) {
        prompter.warning(QStringLiteral("Geen bruikbaar certificaat gevonden. Installeer eerst uw certificaten."));
        return finish();
    }
    // The federation-member box is ticked as soon as at least one certificate exists, before the
    // user chooses.
    form.bondsLid->setChecked(true);
    FederationCertificate chosen = certificates.first();
    if (certificates.size() > 1) {
        QStringList organisations;
        for (const FederationCertificate &certificate : certificates)
            organisations << certificate.organisation;
        bool ok = false;
        const QString item = QInputDialog::getItem(
            form.dialog, QStringLiteral("Selecteer certificaat"),
            QStringLiteral("Er zijn meerdere certificaten beschikbaar. Selecteer a.u.b. de Bond waarmee u wilt "
                           "communiceren."),
            organisations, 0, false, &ok);
        // If the choice is cancelled, that tick stays but no other field is filled.
        if (!ok)
            return finish();
        // The picked text is mapped back by its first position in the list. If it is not found,
        // value() falls back to the first certificate.
        chosen = certificates.value(int(organisations.indexOf(item)), chosen);
    }
    const QString name = chosen.federationName();
    form.bondsNaam->setText(name);
    form.bondsNummer->setText(chosen.clubNumber());
    form.guid->setText(chosen.unit);
    form.issuer->setText(chosen.issuerName);
    form.dialog->setWindowTitle(QStringLiteral("Bond ") + name + QStringLiteral(" wordt geïnstalleerd..."));
    // Only a single certificate is announced; with several, the user has just picked one.
    if (certificates.size() == 1)
        prompter.information(QStringLiteral("Certificaat gevonden, bond ") + name +
                             QStringLiteral(" wordt geïnstalleerd."));

    const QString broker = form.broker->text().trimmed();
    // A known broker is replaced without asking, and an unknown one only after confirmation.
    // Either way, the new host matches the certificate: the test host for a test certificate,
    // otherwise the production host.
    bool replace = IsKnownBroker(broker);
    if (!replace)
        replace = prompter.confirm(QStringLiteral("Het bestaande IP-adres Broker '") + broker +
                                   QStringLiteral("' is onbekend en mogelijk onjuist. Wilt u dit vervangen?"));
    if (replace) {
        if (chosen.isTestCertificate()) {
            form.broker->setText(TestBrokerHost);
            prompter.information(QStringLiteral("Dit is een test-certificaat. Als IP-adres Broker is het adres van de "
                                                "testomgeving ingevuld."));
        } else {
            form.broker->setText(ProductionBrokerHost);
        }
    }
    // The exchange box is set from the answer on every run, so answering no clears a box that was
    // ticked before.
    form.kolibri->setChecked(prompter.confirm(
        QStringLiteral("Wilt u gebruik maken van Kolibri om wijzigingen op bondsleden door te geven aan de Bond?")));
    // Automatic import is asked only when the exchange is on; otherwise the box keeps its earlier
    // value.
    if (form.kolibri->isChecked())
        form.autoImport->setChecked(prompter.confirm(QStringLiteral(
            "Voor het doorgeven van gegevens aan de Bond, heeft de Bond schema's opgesteld die in Quorix "
            "ingelezen moeten worden. Quorix kan dit automatisch voor u bijhouden via Internet. U wordt "
            "geadviseerd om hiervan gebruik te maken.\n\nWilt u het automatisch inlezen activeren?")));
    // An empty schema server always gets the default, whatever the answers above.
    if (form.schemaServer->text().trimmed().isEmpty())
        form.schemaServer->setText(DefaultSchemaServer);
    if (form.kolibri->isChecked() && form.autoImport->isChecked()) {
        if (prompter.confirm(QStringLiteral("Quorix gaat nu verbinding maken met internet om de laatste schema's op te "
                                            "halen. \nAls u een inbelverbinding heeft kunt u die nu starten.\n\nWilt u "
                                            "doorgaan?"))) {
            // If there is no save callback, or it refuses, nothing is imported and no message is
            // shown.
            if (form.save && form.save()) {
                const LibraryCallResult result =
                    CallLibraryFunction(QStringLiteral("kolibri"), QStringLiteral("ImporteerSchemasViaInternet"));
                if (!result.error.isEmpty()) {
                    prompter.warning(result.error);
                } else {
                    // With no member data module, only the completion message is shown.
                    if (TdmLeden *data = dmLeden()) {
                        data->FieldDefinitionsChanged();
                        data->RefreshMemberDatasets();
                    }
                    prompter.information(QStringLiteral("Het inlezen van schema's is afgerond."));
                }
            }
        } else {
            prompter.information(
                QStringLiteral("U heeft ervoor gekozen om de schema's nu niet in te lezen. U kunt dit "
                               "later nog doen door deze functie te herhalen of via het menu te kiezen "
                               "voor de functie \"Importeren Schema's\" onder de Kolibri functies."));
        }
    }
    finish();
}
