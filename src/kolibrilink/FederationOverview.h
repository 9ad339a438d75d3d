#pragma once

#include "shared/Connection.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

class TdmLeden;

// The rows behind the status overview and the error list, read afresh on
// every call in a short transaction of their own: reading never commits work
// another window has pending.
enum class FederationView { StatusMembers, StatusMessages, Errors };

QString FederationViewQuery(FederationView view);
bool ReadFederationView(Connection &connection, FederationView view, QList<QSqlRecord> *rows, QString *error);

// How a view's grid shows its fields: first those listed, in this order and
// width (in characters) and with this title; the others behind them.
struct FieldLayout
{
    QString field;
    int width = 10;
    QString title;
};
QList<FieldLayout> FederationViewLayout(FederationView view);
// The columns of a record in display order with their widths; every width
// above 50 becomes 10.
QList<FieldLayout> ArrangeFields(const QSqlRecord &record, const QList<FieldLayout> &layout);

// The text a field shows in the status overview (status names, "Ja"/"Nee",
// "Niet verzonden"/"Verzonden"), else the value as text.
QString FederationDisplayText(const QString &field, const QVariant &value);

// The member of an error or overview row: its RECORD_ID, else the member
// whose BONDSNUMBER is its OrganisatieLidNummer (ignoring case). nullopt
// when it cannot be told ("Let op: Quorix kan het bij deze fout behorende
// lid niet bepalen.").
std::optional<qint64> MemberOfRow(Connection &connection, const QSqlRecord &row);
QString MemberNotFoundText();

// "&Verwijder fout": FoutCode becomes "<Verwijderd>" + its old value (cut to
// the column's length), committed at once.
bool MarkErrorHandled(Connection &connection, const QSqlRecord &row, QString *error);

// "&Accepteer lid": stores the error's VerzoekID and time stamp in the
// settings (KOLIBRICALLPARM) and calls the exchange library's
// "AccepteerNwLidMutatie". Only when that ran is the error marked processed
// (Status "Verwerkt", the error columns emptied); otherwise nothing changes
// and the reason is returned.
bool AcceptProposedMember(Connection &connection, const QSqlRecord &row, QString *error,
                          const QString &programFolder = QString());

// Whether the row is a federation registration ("&Accepteer lid" enabled).
bool IsFederationRegistration(const QSqlRecord &row);
bool IsFederationMutation(const QSqlRecord &row);

// Re-registration of all federation members.
struct ReRegistrationCheck
{
    int missing = 0;         // current federation members without BNDLEDEN row
    qint64 firstMissing = 0; // the lowest of their ids
};
bool CheckReRegistration(Connection &connection, ReRegistrationCheck *check, QString *error);
QString MissingFederationDataText(const ReRegistrationCheck &check);
// In one transaction: the queue and the received messages emptied, every
// status reset, and a registration queued for every current federation
// member (status "Te verzenden"). count: how many.
bool ReRegisterAllMembers(Connection &connection, TdmLeden &members, int *count, QString *error);
