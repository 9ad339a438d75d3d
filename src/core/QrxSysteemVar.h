#pragma once

#include <QString>
#include <optional>

// The system variables: rows (category, name, value) of INSTELLINGEN, shared
// by every workstation on the database. Nothing is cached: every read asks the
// database and every write that changes a value goes to it at once. Category
// and name are matched without regard to case.
class TQrxSysteemVar
{
public:
    // The stored value; empty when there is none or the read fails.
    QString GetRaw(const QString &category, const QString &name) const;
    // The stored value (empty when none), or nothing when the read failed:
    // for callers that must not mistake an outage for a missing value.
    std::optional<QString> ReadRaw(const QString &category, const QString &name) const;

    QString GetString(const QString &category, const QString &name, const QString &defaultValue) const;
    int GetInteger(const QString &category, const QString &name, int defaultValue) const;
    // Only "1" reads true; a value never written reads as the default.
    bool GetBool(const QString &category, const QString &name, bool defaultValue) const;
    bool ValueDiffers(const QString &category, const QString &name, const QString &text) const;

    // Writes return false when the write failed (the error has been shown):
    // a caller that hands out numbers must stop on it.
    bool SetRaw(const QString &category, const QString &name, const QString &text);
    bool SetString(const QString &category, const QString &name, const QString &text);
    bool SetInteger(const QString &category, const QString &name, int number);
    bool SetBool(const QString &category, const QString &name, bool flag);

    // The club data. Name and place are read from the INI file; every item is
    // written to the store.
    enum class ClubItem { Name, Place, CollectionAccount, ClubNumber, PaymentsAccount, Postcode, Address, VatNumber };
    QString GetClubData(ClubItem item) const;
    bool SetClubData(ClubItem item, const QString &text);

    enum class PeriodKind { Letter = 0, Name = 1, InvoicesPerYear = 2 };
    // The stored setting of payment period 1..4, or its default; a non-blank
    // new value is stored first and returned.
    QString PeriodSetting(PeriodKind kind, int period, const QString &newValue = QString());
    // Numbers and flags of the combined-form layouts, in category
    // "CombinatieOla". A stored number that is no number shows "GetalFout"
    // and reads as 0.
    double ReadLayoutNumber(const QString &name, double defaultValue) const;
    bool WriteLayoutNumber(const QString &name, double number);
    bool ReadLayoutFlag(const QString &name, bool defaultValue) const;
    bool WriteLayoutFlag(const QString &name, bool flag);

    // The four period letters joined: the valid payment periods.
    QString ValidPeriodLetters();
    // "Basis"/"PostcodeControle": Dutch postcodes are checked on member data
    // (on unless switched off).
    bool PostcodeCheckOn() const;
};

// The one system-variables object of the process.
TQrxSysteemVar &SysVars();
