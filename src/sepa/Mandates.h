#pragma once

#include "shared/Connection.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The sequence type of a direct debit under a mandate.
enum class SequenceType { First, Recurring };

// "FRST" or "RCUR", as the files and the MANDAAT table write it.
QString SequenceTypeCode(SequenceType type);
std::optional<SequenceType> SequenceTypeOf(const QString &code);

// A member's direct-debit mandate (table MANDAAT). Every member gets one
// when saved the first time: reference "LID" and the member number (unique,
// and kept when the number changes later), signed on the join date.
struct Mandate
{
    qint64 recordId = 0;
    QString reference;
    QDate signedOn;
    SequenceType sequence = SequenceType::First;
};

std::optional<Mandate> ReadMandate(Connection &connection, qint64 recordId);
// Every mandate by member, for a collection run.
QHash<qint64, Mandate> ReadMandates(Connection &connection);

// Records another reference or date of signature (a mandate the club had
// before, on paper). The reference must be unique; false with the reason.
bool SetMandate(Connection &connection, qint64 recordId, const QString &reference, const QDate &signedOn,
                QString *error);

// After a production collection file has been booked: these members'
// mandates move to RCUR. Runs in the caller's transaction when one is open.
bool MarkMandatesRecurring(Connection &connection, const QList<qint64> &recordIds, QString *error);
