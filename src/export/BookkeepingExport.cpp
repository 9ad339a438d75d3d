/*
 * Turns each bookkeeping list into one SQL query over the ledger tables and views, opens it in a
 * ClientDataset on the caller's connection, and hands that dataset to ExportDataset, which writes
 * the file in the chosen format. BookkeepingExportTitle gives the Dutch title of each list.
 * ExportBookkeeping picks the query and its bound values for each list, and returns early with the
 * dataset's error when the read fails.
 */
#include "BookkeepingExport.h"

#include "data/ClientDataset.h"

QString BookkeepingExportTitle(BookkeepingExport which)
{
    switch (which) {
    case BookkeepingExport::Balance:
        return QStringLiteral("Balans");
    case BookkeepingExport::ProfitAndLoss:
        return QStringLiteral("Verlies&Winst Rekening");
    case BookkeepingExport::Journal:
        return QStringLiteral("Grootboekmutaties");
    case BookkeepingExport::Saldi:
        return QStringLiteral("Saldi grootboek");
    case BookkeepingExport::FixedLedgerData:
        return QStringLiteral("Vaste gegevens grootboek");
    case BookkeepingExport::Depreciation:
        return QStringLiteral("Afschrijvingen");
    case BookkeepingExport::Creditors:
        return QStringLiteral("Crediteuren");
    }
    return QString();
}

ExportResult ExportBookkeeping(Connection &connection, BookkeepingExport which, const BookkeepingExportOptions &options,
                               Progress *progress)
{
    QString sql;
    QVariantList values;
    // With onlyUsedAccounts set, accounts with neither debit nor credit are left out. The text
    // goes into the Balance and ProfitAndLoss query in place of %1 and is empty otherwise, so the
    // WHERE then ends at B_V = ?.
    const QString usedOnly =
        options.onlyUsedAccounts ? QStringLiteral(" AND ((DEBET <> 0) OR (KREDIT <> 0))") : QString();
    switch (which) {
    case BookkeepingExport::Balance:
    case BookkeepingExport::ProfitAndLoss:
        sql =
            QStringLiteral("SELECT REKNR, OMSCHR, B_V, SOORT, DEBET, KREDIT, SALDO, GROEPSCD, BTW_CODE FROM V_DEBIBOEK "
                           "WHERE B_V = ?%1 ORDER BY IREKNR")
                .arg(usedOnly);
        // The single placeholder gets "B" for the balance and "V" for profit and loss, so both
        // lists share one query.
        values << (which == BookkeepingExport::Balance ? QStringLiteral("B") : QStringLiteral("V"));
        break;
    // Each mutation's BEDRAG goes to the Debet column when DEB_KRED is 'D' and to Credit when it
    // is 'K', with the other column NULL. For example, 100 with 'K' shows as Credit 100.
    case BookkeepingExport::Journal:
        // The account range by number, as the printed journal selects it.
        sql = QStringLiteral("SELECT GRBKNR, MUTDATUM, BKSTKNR, NOTAOMSCHR, TGRBKNR, MUTOMSCHR, "
                             "CASE DEB_KRED WHEN 'D' THEN BEDRAG ELSE NULL END AS \"Debet\", "
                             "CASE DEB_KRED WHEN 'K' THEN BEDRAG ELSE NULL END AS \"Credit\" "
                             "FROM V_DEBITMUT WHERE MUTDATUM >= ? AND MUTDATUM <= ? AND IREKNR >= ? AND IREKNR <= ? "
                             "ORDER BY IREKNR, MUTDATUM, MUT_ID");
        // Bound in placeholder order: period start, period end, first account, last account. With
        // the default 0 and 999999, every account numbered in that range is taken.
        values << options.from << options.to << options.fromAccount << options.toAccount;
        break;
    // Saldi and FixedLedgerData bind nothing and compute the balance as DEBET minus KREDIT, so 250
    // debit and 100 credit gives 150. Saldi sorts by group code first.
    case BookkeepingExport::Saldi:
        sql = QStringLiteral("SELECT GROEPSCD as \"Groepscode\", REKNR as \"Reknr\", OMSCHR as \"Omschrijving\", "
                             "B_V AS \"BofV\", DEBET as \"Debet\", KREDIT as \"Credit\", (DEBET - KREDIT) as \"Saldo\" "
                             "FROM DEBIBOEK ORDER BY GROEPSCD, IREKNR");
        break;
    case BookkeepingExport::FixedLedgerData:
        sql = QStringLiteral("SELECT REKNR as \"Reknr\", OMSCHR as \"Omschrijving\", B_V AS \"BofV\", "
                             "GROEPSCD as \"Groepscode\", DEBET as \"Debet\", KREDIT as \"Credit\", "
                             "(DEBET - KREDIT) as SALDO FROM DEBIBOEK ORDER BY IREKNR");
        break;
    case BookkeepingExport::Depreciation:
        sql = QStringLiteral("SELECT OMSCHR, PRIJS, DATUM, TERMIJNEN, JAAR1, RESTWAARDE, AFS_REKNR, TEG_REKNR, "
                             "JAAR_MIN1, TERM_MIN1, TERM_NU, TOT_AF FROM V_AFSCHR ORDER BY DATUM, AFSCHR_ID");
        break;
    case BookkeepingExport::Creditors:
        sql = QStringLiteral(
            "SELECT NAAM, PLAATS, BGNUMMER, TELEFOON, FAX, PB_STATUS FROM V_CREDITR ORDER BY UPPER(NAAM)");
        break;
    }
    // The values list stays empty for lists without placeholders.
    ClientDataset dataset(QStringLiteral("BookkeepingExport"));
    dataset.setConnection(&connection);
    dataset.setQuery(sql, values);
    // A failed read returns an ExportResult with only the error set, behind a Dutch line.
    if (!dataset.open()) {
        ExportResult failed;
        failed.error = QStringLiteral("De gegevens voor de export konden niet worden gelezen.\n") + dataset.lastError();
        return failed;
    }
    // Only the file name and format go to the writer; the other export options keep their
    // defaults.
    ExportOptions exportOptions;
    exportOptions.fileName = options.fileName;
    exportOptions.format = options.format;
    return ExportDataset(dataset, exportOptions, progress);
}
