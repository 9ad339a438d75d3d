#pragma once

#include "ClieOpFile.h"

#include "selections/SelectionTypes.h"
#include "shared/Money.h"

#include <QList>
#include <QString>
#include <optional>

class Connection;
class Progress;
class TdmLeden;

// What the direct-debit page gathers: the open invoices of the members of a
// member selection who pay by direct debit (BETAALWIJZE "I") and have a bank
// or giro number (unless requireAccount is false), restricted by an invoice
// selection.
struct CollectionRowsRequest
{
    std::optional<SelectionResult> members;  // every current member when not given
    std::optional<SelectionResult> invoices; // every invoice when not given (a condition on V_NOTA's fields)
    // The member order, field names joined by ";" ("NAAM;VOORLETTERS"). Empty:
    // the order last chosen ("Index"/"LAATSTELEDENSORTERING"), else NAAM.
    // Names that are no member field are passed over.
    QString memberOrder;
    // False: members without a bank or giro number too (a SEPA collection
    // goes by the IBAN, and lists a member without one as left out).
    bool requireAccount = true;
};

struct CollectionRowsResult
{
    bool ok = false;
    bool cancelled = false;
    QString error; // Dutch, for the user; empty when ok
    // One row per open invoice (OPENSTAAND > 0), in member order, each
    // member's invoices in NOTA_RECID order. invoiceId is the NOTA_RECID;
    // memberNumber is LIDNR as stored (right-aligned in 10); place is that of
    // the invoice address (the account's alternative address when it has a
    // street, else the member's own), at most 19.
    QList<ClieOpRow> rows;
    Money total;
    int memberCount = 0; // members with at least one row
};

// Gathers the collection rows. An empty result is ok with no rows; the
// caller tells the user "Niets gevonden". Reads only; writes nothing.
CollectionRowsResult GatherCollectionRows(Connection &connection, TdmLeden &members,
                                          const CollectionRowsRequest &request, Progress *progress = nullptr);

// What the collection commands collect: the rows of the members of a stored
// member selection (its name or number; empty: every current member).
// Nothing, with the Dutch reason in error, when the selection is unknown,
// the rows cannot be gathered or no invoice is open for collection.
std::optional<QList<ClieOpRow>> GatherRowsOfSelection(Connection &connection, const QString &selection,
                                                      bool requireAccount, Progress *progress, QString *error);
