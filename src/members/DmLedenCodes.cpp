// The code-table and group datasets of TdmLeden.

#include "CodeTables.h"
#include "DmLeden.h"

#include "data/DatasetHelpers.h"

namespace {

void writeThrough(ClientDataset &dataset, CodeTable table)
{
    // The table is captured by value, so every later post or delete on this dataset goes through
    // the shared code-table handlers for that table.
    dataset.setKeyField(CodeTableInfoOf(table).keyField);
    dataset.setBeforePost([table](ClientDataset &row) { return PostCodeRow(table, row); });
    dataset.setBeforeDelete([table](ClientDataset &row) { return DeleteCodeRow(table, row); });
}

void startAmountsAtZero(ClientDataset &dataset)
{
    // New rows of the amount tables start with zero amounts instead of null values.
    dataset.setOnNewRecord([](ClientDataset &row) {
        row.setValue(QStringLiteral("CONTRIB"), QVariant::fromValue(Money()));
        row.setValue(QStringLiteral("INSCHRIJFG"), QVariant::fromValue(Money()));
    });
}

} // namespace

// Each code table gets an ordered query, its column labels and widths, and write-through posting.
// The fourth flag in the field descriptions is set only on the money columns.
void TdmLeden::prepareCodeDatasets()
{
    Titels.setQuery(QStringLiteral("select * from V_TITELS\norder by TITEL"));
    DescribeFields(Titels, {{"TITEL", "Titel", 26}});
    writeThrough(Titels, CodeTable::Titels);

    Cats.setQuery(QStringLiteral("select * from  V_CATEGORIEEN\norder by CAT"));
    DescribeFields(Cats, {{"CAT", "Categorie", 8}});
    writeThrough(Cats, CodeTable::Cats);

    PCTabel.setQuery(QStringLiteral("select *  from V_PCTABEL\norder by ITEM"));
    // The index on ITEM keeps the postcode rows in postcode order.
    PCTabel.setIndexFieldNames(QStringLiteral("ITEM"));
    DescribeFields(PCTabel, {{"ITEM", "Postcode", 8}, {"NAAM", "Plaatsnaam", 24}});
    writeThrough(PCTabel, CodeTable::PCTabel);

    BedragCode.setQuery(QStringLiteral("Select * from V_BEDRAGCODES\norder by BEDRAGCODE"));
    DescribeFields(BedragCode, {{"BEDRAGCODE", "Bedragcode", 11},
                                {"CONTRIB", "Contributie", 12, true},
                                {"INSCHRIJFG", "Inschrijfgeld", 12, true}});
    writeThrough(BedragCode, CodeTable::BedragCode);
    startAmountsAtZero(BedragCode);

    LftGroep.setQuery(QStringLiteral("select *  from V_LEEFTIJDGROEP\norder by VANAF"));
    DescribeFields(
        LftGroep,
        {{"VANAF", "Vanaf", 6}, {"CONTRIB", "Contributie", 12, true}, {"INSCHRIJFG", "Inschrijfgeld", 12, true}});
    writeThrough(LftGroep, CodeTable::LftGroep);
    startAmountsAtZero(LftGroep);

    Groepen.setQuery(QStringLiteral("SELECT * FROM V_GROEPEN"));
    Groepen.setKeyField(QStringLiteral("GROEPSCODE"));
    DescribeFields(Groepen, {{"GROEPSCODE", "Groepscode", 10},
                             {"CONTACTPRS", "Contactpersoon", 20},
                             {"TRAINER", "Trainer", 20},
                             {"TELEFOON", "Telefoon", 11},
                             {"LOCATIE1", "Locatie 1", 30},
                             {"LOCATIE2", "Locatie 2", 30},
                             {"TIJDEN", "Tijden", 30},
                             {"CONTRIB", "Contributie", 12, true},
                             {"VRIJVELD", "Vrij veld", 30},
                             {"CHECKED", "Ja/Nee", 6, false, true}});
    // Groups use their own post and delete handlers instead of writeThrough, so the key field is
    // set directly above.
    Groepen.setBeforePost([](ClientDataset &row) { return PostGroupRow(row); });
    Groepen.setBeforeDelete([](ClientDataset &row) { return DeleteGroupRow(row); });
    // A new group starts with a zero contribution and with CHECKED at 0.
    Groepen.setOnNewRecord([](ClientDataset &row) {
        row.setValue(QStringLiteral("CONTRIB"), QVariant::fromValue(Money()));
        row.setValue(QStringLiteral("CHECKED"), 0);
    });
}
