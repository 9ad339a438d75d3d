#include "DivInstDlg.h"

#include "sepa/Iban.h"

#include <QFormLayout>
#include <QLineEdit>

// The SEPA rows of the club data: the club's accounts as IBAN and BIC, and
// the incassant-ID its bank gave it. IBANs are shown grouped by four; they
// are stored without spaces.
void TDivInstDlg::addSepaRows(QFormLayout *form, QWidget *page)
{
    const QString values[] = {FormatIban(sepa.collectionIban), sepa.collectionBic, FormatIban(sepa.paymentsIban),
                              sepa.paymentsBic, sepa.creditorId};
    const int lengths[] = {42, 11, 42, 11, 35};
    const char *names[] = {"edtIbanInc", "edtBicInc", "edtIbanBet", "edtBicBet", "edtIncassantId"};
    for (size_t i = 0; i < edtSepa.size(); ++i) {
        edtSepa[i] = new QLineEdit(values[i], page);
        edtSepa[i]->setMaxLength(lengths[i]);
        edtSepa[i]->setObjectName(QLatin1String(names[i]));
    }
    form->addRow(QStringLiteral("IBAN incasso"), edtSepa[0]);
    form->addRow(QStringLiteral("BIC incasso"), edtSepa[1]);
    form->addRow(QStringLiteral("IBAN betalingen"), edtSepa[2]);
    form->addRow(QStringLiteral("BIC betalingen"), edtSepa[3]);
    form->addRow(QStringLiteral("Incassant-ID"), edtSepa[4]);
    edtSepa[4]->setToolTip(QStringLiteral("Het incassant-ID krijgt de vereniging van haar bank, bijvoorbeeld "
                                          "NL79ZZZ999999990000."));
}

SepaClubSettings TDivInstDlg::gatheredSepa() const
{
    SepaClubSettings s = sepa;
    if (mode != Mode::Miscellaneous)
        return s;
    s.collectionIban = edtSepa[0]->text();
    s.collectionBic = edtSepa[1]->text();
    s.paymentsIban = edtSepa[2]->text();
    s.paymentsBic = edtSepa[3]->text();
    s.creditorId = edtSepa[4]->text();
    return s;
}
