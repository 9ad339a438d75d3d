#pragma once

#include "MemberColumns.h"
#include "MemberQueries.h"

#include <QSqlQuery>
#include <QTime>
#include <optional>

struct MemberWriteRules
{
    // A main resident ticked by the user is written as -3 (see HeadFlagToWrite).
    bool writeHeadAsUserChoice = false;
    // The row's RECORD_ID is written as it is (a row read from a changes
    // file); otherwise a missing one is taken from PR_GETRECORDID and the
    // record-identifier rule applies.
    bool keepRecordId = false;
    // The time of day for the record-identifier rule; null: now.
    QTime now;
};

enum class MemberWriteError {
    None,
    DuplicateMemberNumber,
    InvalidValue,
    Database,
    // Another workstation holds the row (its save is still running).
    Locked,
    // Another workstation changed a column this save changes, after it was read.
    ChangedElsewhere
};

// Writes member rows with bound values inside the connection's open
// transaction: LEDEN, and the extra (EXTLEDEN) and federation (BNDLEDEN)
// columns the definitions name. One writer serves one transaction; its
// statements are prepared once, so a bulk fill reuses them.
class MemberWriter
{
public:
    MemberWriter(Connection &connection, const MemberFieldDefinitions &definitions);

    // A new member: RECORD_ID, GEWIJZIGD (1, or -2 for a member outside the
    // federation), NUMMER, VERJAARDAG and the HOOFDBEW rule are applied to
    // row, which afterwards holds the values written. EXTLEDEN gets a row
    // when an extra value is filled, BNDLEDEN when it exists and BONDSLID is
    // set.
    bool insert(MemberRow &row, const MemberWriteRules &rules);

    // A changed member: writes the columns whose value differs from old
    // (NUMMER and VERJAARDAG derived again), so that columns other programs
    // maintain (the open amount, for one) are never overwritten with what
    // this row held when it was read, and only while those columns still
    // hold their old values (else ChangedElsewhere, with the stored values
    // in conflictingValues()). A missing EXTLEDEN or BNDLEDEN row is
    // created.
    bool update(MemberRow &row, const MemberRow &old, const MemberWriteRules &rules);

    // Deletes the member with its extra columns and group memberships, and
    // its federation columns when BNDLEDEN exists.
    bool remove(qint64 recordId);

    // Whether BNDLEDEN holds a row for the member.
    bool hasFederationRow(qint64 recordId);

    MemberWriteError error() const { return errorKind; }
    QString errorText() const { return errorMessage; }
    // After ChangedElsewhere: what the other workstation stored, by column.
    QVariantHash conflictingValues() const { return conflictValues; }

private:
    bool fail(MemberWriteError kind, const QString &text);
    bool failWith(const QSqlQuery &query);
    std::optional<qint64> nextRecordId();
    bool prepareValues(MemberRow &row, const MemberWriteRules &rules);
    bool insertMemberRow(const MemberRow &row);
    bool insertSideRow(const QString &table, const QList<MemberFieldDefinition> &fields, const QVariantHash &values,
                       qint64 recordId, bool textAsEmpty);
    bool updateSideRow(const QString &table, const QList<MemberFieldDefinition> &fields, const QVariantHash &values,
                       const QVariantHash &old, qint64 recordId, bool textAsEmpty, bool rowRequired);
    std::optional<bool> sideRowExists(const QString &table, qint64 recordId);
    QVariant sideKey(const QString &table, qint64 recordId) const;
    bool writesFederationRow(const MemberRow &row) const;
    static bool isComparedOnSave(int column);
    std::optional<bool> rowChangedElsewhere(qint64 recordId, const QList<int> &compared, const MemberRow &old,
                                            const MemberRow &mine);

    Connection &connection;
    const MemberFieldDefinitions &definitions;
    std::optional<QSqlQuery> insertStatement;
    std::optional<QSqlQuery> recordIdStatement;
    MemberWriteError errorKind = MemberWriteError::None;
    QString errorMessage;
    QVariantHash conflictValues;
};

// The message shown for a failed member write.
QString MemberWriteMessage(MemberWriteError error, const QString &text);

// Statements run by the member engines since the process started: for the
// benchmark's account of what one member save costs.
int MemberStatementCount();
// Executes a prepared query and counts it.
bool ExecCounted(QSqlQuery &query);
bool ExecCounted(QSqlQuery &query, const QString &sql);
