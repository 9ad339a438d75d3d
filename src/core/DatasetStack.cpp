/*
 * Keeps a process-wide stack of dataset states and a table of numbered sort orders per dataset
 * name. PushDatasetState records a dataset's position, index, filter and open state, opens it and
 * may switch its order through SetIndex; PopDatasetState later takes the newest entry with the
 * same name and puts all of it back. Pushes and pops are matched by dataset name, not by object,
 * so nested pushes of one dataset unwind newest first.
 */
#include "DatasetStack.h"

#include "QrxSysteemVar.h"
#include "data/ClientDataset.h"
#include "shared/Messages.h"

#include <QList>
#include <QStringList>

namespace {

// bookmark stays -1 when the dataset was closed, since no position is read then.
struct SavedState
{
    QString name;
    ClientDataset::Bookmark bookmark = -1;
    QString indexFieldNames;
    QString filter;
    bool filtered = false;
    bool wasOpen = false;
};

QList<SavedState> &stack()
{
    static QList<SavedState> states;
    return states;
}

struct IndexOrders
{
    const char *name;
    bool prefix; // the dataset's name begins with it
    QStringList orders;
};

// Index n picks orders[n - 1], with ';' joining the fields of one order: for CREDITR, 2 gives
// PLAATS and 4 is out of range.
const QList<IndexOrders> &indexTable()
{
    static const QList<IndexOrders> table = {
        {"DBFOUTEN", false, {"FOUTID"}},
        {"LEDEN",
         true,
         {"NAAM;TUSSENVOEGSEL;VOORLETTERS", "POSTCODE;NUMMER;OPZEGDATUM;GEBOREN", "LIDNR", QString(), "RECORD_ID"}},
        {"TITELS", false, {"TITEL"}},
        {"SCHERM", true, {"COLINDEX", "FORMINDEX"}},
        {"CATS", false, {"CAT"}},
        {"DEBFILES", false, {"FILE_ID", "BESTANDSNM"}},
        {"SELECTIE", false, {"SEL_ID", "OMSCHR"}},
        {"PCTABEL", false, {"ITEM"}},
        {"BEDRCODE", false, {"BEDRAGCODE"}},
        {"LFTGROEP", false, {"VANAF"}},
        {"ETIKET", false, {"REPORT;REGEL;VOLGNR"}},
        {"LIJSTEN", false, {"REPORT;VOLGNR"}},
        {"SYSLIJST", false, {"REPORT;VOLGNR"}},
        {"DWSUSERS", false, {"USERNAME"}},
        {"RECHTEN", false, {"VOLGORDE", "TAG"}},
        {"TENAAM", false, {"BGNUMMER"}},
        {"AFWADRES", false, {"BGNUMMER"}},
        {"GROEPEN", false, {"GROEPSCODE"}},
        {"GROEPREL", false, {"RECORDID;GROEPSCODE"}},
        {"NOTA", false, {"LID_RECID", "NOTA_RECID", "FILE_ID"}},
        {"KENMERK", false, {"NOTA_RECID", "BETKENMERK"}},
        {"BTWCODES", false, {"CODE"}},
        {"DEBIBOEK", false, {"REKNR", "OMSCHR", "GROEPSCD;REKNR"}},
        {"DEBIMUT", false, {"GRBKNR;MUTDATUM", "GRBKNR;MUTOMSCHR"}},
        {"CREDITR", false, {"NAAM", "PLAATS", "RECORDID"}},
        {"AFSCHR", false, {"DATUM"}},
        {"NOTAREG", false, {"NOTA_RECID"}},
        {"CREDITL", false, {"FACTUURID"}},
        {"CREDNOTA", false, {"OMSCHR", "DATUM", "NAAM", "RECORDID;DATUM", "BETAALD", "DISKNR"}},
        {"DISKNRS", false, {"DATUM;TIJD", "NR"}},
    };
    return table;
}

// The member datasets' fourth order is the free order the user chose.
constexpr int freeMemberOrder = 4;

const IndexOrders *ordersFor(const QString &datasetName)
{
    // Matching ignores case: a dataset named leden2 becomes LEDEN2, which starts with LEDEN and so
    // takes the member orders; entries are tried in table order and the first match wins.
    const QString name = datasetName.toUpper();
    for (const IndexOrders &entry : indexTable()) {
        const QString entryName = QString::fromLatin1(entry.name);
        if (entry.prefix ? name.startsWith(entryName) : name == entryName)
            return &entry;
    }
    return nullptr;
}

} // namespace

bool SetIndex(ClientDataset &dataset, int indexNumber)
{
    // 0 clears the index before any lookup, so it works for a dataset the table does not name.
    if (indexNumber == 0)
        return dataset.setIndexFieldNames(QString());
    const IndexOrders *orders = ordersFor(dataset.name());
    if (!orders || indexNumber < 1 || indexNumber > orders->orders.size())
        return false;
    QString fields = orders->orders.at(indexNumber - 1);
    // For member datasets order 4 is the blank entry of the table; it is replaced by the fields
    // stored under Index/IndexVelden.
    if (orders->prefix && QString::fromLatin1(orders->name) == QLatin1String("LEDEN") && indexNumber == freeMemberOrder)
        fields = SysVars().GetString(QStringLiteral("Index"), QStringLiteral("IndexVelden"), QString());
    return dataset.setIndexFieldNames(fields);
}

void PushDatasetState(ClientDataset &dataset, int indexNumber)
{
    SavedState state;
    state.name = dataset.name();
    state.wasOpen = dataset.isOpen();
    state.bookmark = state.wasOpen ? dataset.bookmark() : -1;
    state.indexFieldNames = dataset.indexFieldNames();
    state.filter = dataset.filter();
    state.filtered = dataset.isFiltered();
    stack().append(state);
    // The state is pushed before the open, so it records the closed state that PopDatasetState
    // restores by closing again.
    if (!state.wasOpen)
        dataset.open();
    if (indexNumber >= 0)
        SetIndex(dataset, indexNumber);
}

bool PopDatasetState(ClientDataset &dataset)
{
    if (stack().isEmpty()) {
        ShowStoredMessage(QStringLiteral("StackLeeg"), dataset.name());
        return false;
    }
    qsizetype found = -1;
    // Searching from the top down and stopping at the first hit takes the newest entry of this
    // name; entries of other datasets above it stay in place.
    for (qsizetype i = stack().size() - 1; i >= 0 && found < 0; --i)
        if (stack().at(i).name == dataset.name())
            found = i;
    if (found < 0) {
        ShowStoredMessage(QStringLiteral("StackFout"), dataset.name());
        return false;
    }
    const SavedState state = stack().takeAt(found);
    dataset.disableControls();
    // Filtering stays off while the filter text changes; the saved flag is set last.
    dataset.setFiltered(false);
    dataset.setFilter(state.filter);
    dataset.setFiltered(state.filtered);
    dataset.setIndexFieldNames(state.indexFieldNames);
    if (state.wasOpen) {
        // Back on the saved row first, so that reading again keeps it.
        dataset.gotoBookmark(state.bookmark);
        dataset.refresh();
    } else {
        // A dataset that was closed when pushed is closed again, and its bookmark of -1 is not
        // used.
        dataset.close();
    }
    dataset.enableControls();
    return true;
}
