#pragma once

#include "ClieOpFile.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The records of ClieOp03 files, built in memory from the rows of a run. No
// database and no files: CreateClieOpFile gathers what this needs and writes
// what it gives back.

// A giro account's registered holder (TENAAM), written instead of the
// member's own name and place.
struct ClieOpAccountHolder
{
    QString name;
    QString place;
};

struct ClieOpBuildSettings
{
    ClieOpKind kind = ClieOpKind::Collection;
    QDate today;
    QString senderId; // "InzenderIDInc" or "InzenderIDBet"
    bool duplicate = false;
    bool nameOnFollowUp = false; // "NAWVervolg"
    QString principalAccount;
    QString description;
    QDate processingDate;
    QString clubName;
    bool production = false;
    int firstSequence = 1; // the day's sequence number of the first file
    // A file is finished when its records plus those of one more
    // transaction would reach this many; the bank's limit is 999999.
    int recordLimit = 999999;
    QHash<QString, ClieOpAccountHolder> holders; // by account, for giro accounts
};

struct ClieOpBuiltFile
{
    QStringList records; // each exactly 50 characters, upper-case ASCII
    int transactions = 0;
    Money total;
    qint64 hash = 0;
    int sequence = 0;
    QString fileId; // day of the month and sequence, 4 digits
};

struct ClieOpBuildResult
{
    bool ok = false;
    QString error;
    bool noTransactions = false; // no row with an amount above 0 ("GeenPosten")
    QList<ClieOpBuiltFile> files;
};

ClieOpBuildResult BuildClieOpFiles(const ClieOpBuildSettings &settings, const QList<ClieOpRow> &rows);

// The file as the bank reads it: every record followed by CR LF.
QByteArray ClieOpFileBytes(const QStringList &records);

// Text as a record holds it: upper case, letters with accents without them
// ("Zoë" gives "ZOE", "ß" gives "SS"), control characters as blanks. False,
// with the character, for what has no plain form (a Greek or Chinese letter).
bool ClieOpText(const QString &text, QString *out, QString *refused = nullptr);

// The part of an account in the account hash: the number its last nine
// characters begin with (0 when they do not begin with a digit).
qint64 AccountHashPart(const QString &account);
// The hash after adding a part, kept below 10^10 so that it fits its ten
// positions in the trailer.
qint64 AddToAccountHash(qint64 hash, qint64 part);

// PB_STATUS as a whole number: its leading digits, 0 when empty.
int ParseAccountHolderStatus(const QString &text);

// An account as the bank file needs it: 10 digits, or "P" and 9 digits.
bool IsClieOpAccount(const QString &account);

// The sequence and disk number after n files: the sequence counts modulo 100,
// the disk number runs from 1 to 999 and starts again at 1.
int NextClieOpSequence(int sequence);
int NextClieOpDiskNumber(int diskNumber);
QString ClieOpFileName(int diskNumber);

// The cover letter's sixteen items, as the template's @01 to @16 select them.
struct ClieOpLetterItems
{
    QString clubName;
    QString clubPlace;
    QDate processingDate;
    int transactions = 0;
    Money total;
    QString principalAccount;
    qint64 hash = 0;
    QString fileName;
    QString fileId;
    QDate today;
    ClieOpKind kind = ClieOpKind::Collection;
    QString clubPostcode;
    QString clubAddress;
    QString directory; // full path, ending in "/"

    // The item of placeholder n (1 to 16); empty for any other n.
    QString item(int n) const;
};

// The template's lines with every placeholder filled. The line is read once
// from left to right: "@" and two digits 01 to 16 are overwritten by the item
// (the item's width, at least the placeholder's three characters; a shorter
// line is extended); any other "@" stays as it is. Text an item brings is
// never read as a placeholder.
QStringList FillLetterTemplate(const QStringList &lines, const ClieOpLetterItems &items);
