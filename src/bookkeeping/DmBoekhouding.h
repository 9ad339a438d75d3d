#pragma once

#include "BookkeepingSettings.h"
#include "Invoices.h"

#include "data/ClientDataset.h"

#include <QObject>
#include <functional>

// The bookkeeping data module: the ledger, journal, VAT code, creditor and
// invoice datasets, and the posting of invoices and receipts on the current
// invoice of Nota. Every posting runs in one transaction that writes its
// journal lines, its account totals and the invoice together; a failure is
// shown and leaves nothing written.
class TdmBoekhouding : public QObject
{
    Q_OBJECT

public:
    explicit TdmBoekhouding(QObject *parent = nullptr);
    ~TdmBoekhouding() override;

    ClientDataset Nota;
    ClientDataset NotaRegels;
    ClientDataset Kenmerken;
    ClientDataset Grootboek;
    ClientDataset Mutaties; // the lines of one account: OpenMutaties()
    ClientDataset MutatiesFull;
    ClientDataset BTWCodes;
    ClientDataset BTWRekeningnummer;
    ClientDataset Crediteuren;
    ClientDataset CredNota;
    ClientDataset CredDetl;
    ClientDataset CredDetlTemp;
    ClientDataset Afschrijvingen;
    ClientDataset Betalingen;
    ClientDataset DiskNrs;
    ClientDataset Clieop;
    ClientDataset TempLedenNota;
    ClientDataset TempLedenNotaNotaRegels;
    ClientDataset ibcdsFouten;
    ClientDataset GrootBoek1;
    ClientDataset GrootBoek2;

    // --- Settings ---------------------------------------------------------------
    // Reads the switches and standard accounts again; whether the
    // bookkeeping is complete.
    bool LeesBoekhoudInstellingen();
    const BookkeepingSettings &Settings() const { return settings; }

    // --- Datasets ---------------------------------------------------------------
    bool OpenMutaties(const QString &account);
    // Nota restricted to one member's invoices (an empty id lifts it).
    bool FilterNotaOnMember(const QString &memberRecordId);
    // The open amount of all invoices of a member.
    Money OpenTotalOfMember(const QString &memberRecordId);

    // --- Posting (on the current row of Nota) -------------------------------------
    // Creates an invoice; afterwards LaatsteNotaId() names it. With
    // checkDiskSpace the database's disk must have room.
    bool MaakNota(const NewInvoice &invoice, bool checkDiskSpace, bool refreshMembers);
    bool BoekNota(const QString &memberName, bool post);
    bool BetaalNota(const Receipt &receipt, const QString &memberName, bool refreshMembers);
    bool StorneerBetaling(const QString &memberName);
    bool MagNotaVerwijderen(bool showMessage);
    bool VerwijderNota(const QString &memberName, bool refreshMembers);
    QString LaatsteNotaId() const { return lastInvoiceId; }

    // The last failure's text (already shown).
    QString LastError() const { return lastError; }

signals:
    // Invoices or payments changed: member totals shown elsewhere are stale.
    void invoicesChanged();

private:
    void prepareDatasets();
    using Operation = std::function<bool(InvoicePosting &, Invoice &)>;
    bool onCurrentInvoice(const Operation &operation, bool deletes, bool refreshMembers);
    bool runPosting(const std::function<bool(InvoicePosting &)> &work);
    void afterInvoiceChange(const QString &locateId, bool refreshMembers);
    bool report(const QString &text);

    BookkeepingSettings settings;
    QString lastInvoiceId;
    QString lastError;
    QString pendingError;
    QStringList memberColumns; // of V_LEDEN, for the line references
};

// The labels and widths of the invoice fields (V_NOTA) as the invoice
// dataset shows them; also offered by the invoice selections.
void DescribeInvoiceFields(ClientDataset &invoices);

// The one bookkeeping data module of the process, while it exists.
TdmBoekhouding *dmBoekhouding();

// Whether the disk of a local database has more than 100300 bytes free
// (always true for a database on a server).
bool EnoughDiskSpace(const Connection &connection);
