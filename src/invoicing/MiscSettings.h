#pragma once

#include <QString>

// The values of the settings dialog for collection files, the club's own
// data, the federation link, window placement and the way contributions are
// computed: system variables, club data and INI values.
struct MiscSettings
{
    // "Clieop-informatie"
    QString senderIdCollection = QStringLiteral("INCAS");
    QString senderIdPayments = QStringLiteral("BETAL");
    int productionCollection = 0; // 0 test, 1 production
    int productionPayments = 0;
    bool addressOnFollowUp = false; // "NAWVervolg"
    // Club data
    QString collectionAccount;
    QString paymentsAccount;
    QString clubName;
    QString place;
    QString clubNumber;
    QString postcode;
    QString vatNumber;
    QString address;
    // Federation (INI)
    QString federationName;
    QString federationNumber;
    bool federationMember = false;
    bool kolibri = false;
    QString broker;
    QString issuer;
    QString senderGuid;
    QString proxyServer;
    QString proxyPort;
    bool autoImportSchemas = true;
    QString schemaServer;
    // "Schermen"
    bool keepMemberWindow = false;
    bool keepListWindow = false;
    bool keepInvoiceWindow = false;
    bool keepPreview = false;
    bool keepFindWindow = false;
    // "Contributieberekening"
    bool ageContribution = true;
    bool groupsWithAmountCode = false;
    bool groupsWithAge = false;
};

MiscSettings ReadMiscSettings();

// The club-data checks: the reason the values cannot be stored (empty when
// they can). Cleans what it may: the club number keeps letters and digits,
// the postcode is formatted, the accounts are normalised.
QString CheckMiscSettings(MiscSettings &settings);

// Writes every value (system variables first, then the INI file); false
// with the reason when a write failed.
bool WriteMiscSettings(const MiscSettings &settings, QString *error);
