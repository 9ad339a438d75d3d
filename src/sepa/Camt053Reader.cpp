/*
 * Reads bank statements in the ISO 20022 camt.053.001.02 format into BankStatement records. parse
 * turns the XML into a small tree of Node objects keyed by local name. ReadCamt053 checks the
 * root, then runs one Statement per Stmt element, which checks header and account, reads balances,
 * entries and their transactions, and compares the optional summary. Reading is all or nothing:
 * the first problem anywhere yields one message wrapped by refusedFile and no statements. Entries
 * are signed Money in cents, while items carry the positive amount and a kind.
 */
#include "Camt053Reader.h"

#include "Iban.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <memory>
#include <optional>

namespace {

// The only namespace accepted on the root element; other camt versions are refused in ReadCamt053.
const QString camt053Namespace = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:camt.053.001.02");

// A small element tree of the document: local names, texts and attributes.
struct Node
{
    // Local name without prefix, so child lookups ignore namespaces below the root.
    QString name;
    // All character data directly inside the element, concatenated untrimmed; textAt trims it.
    QString text;
    QXmlStreamAttributes attributes;
    // Children in document order; each node owns its subtree and the root owns the whole tree.
    std::vector<std::unique_ptr<Node>> children;

    const Node *child(QStringView wanted) const
    {
        // Returns the first child of that name; later siblings of the same name are reached only
        // through all().
        for (const auto &node : children)
            if (node->name == wanted)
                return node.get();
        return nullptr;
    }
    QList<const Node *> all(QStringView wanted) const
    {
        QList<const Node *> nodes;
        for (const auto &node : children)
            if (node->name == wanted)
                nodes.append(node.get());
        return nodes;
    }
    // The node at a path of child names, "Acct/Id/IBAN"; null when absent.
    const Node *at(QStringView path) const
    {
        // Each step takes the first matching child, e.g. "Acct/Id/IBAN" goes to Acct, then its Id,
        // then its IBAN.
        const Node *node = this;
        for (const QStringView part : path.split(u'/')) {
            node = node->child(part);
            if (!node)
                return nullptr;
        }
        return node;
    }
    QString textAt(QStringView path) const
    {
        const Node *node = at(path);
        // An absent element gives an empty string, the same as an empty one.
        return node ? node->text.trimmed() : QString();
    }
};

QString refusedFile(const QString &why)
{
    // Every refusal is wrapped with the statement that nothing was booked; ReadCamt053File's open
    // error is not wrapped.
    return QStringLiteral("Het bankafschrift wordt niet ingelezen: %1 Er is niets geboekt.").arg(why);
}

std::unique_ptr<Node> parse(const QByteArray &document, QString *error, QString *rootNamespace)
{
    QXmlStreamReader xml(document);
    std::unique_ptr<Node> root;
    // Stack of elements not yet closed; the last one receives new children and text.
    std::vector<Node *> open;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            auto node = std::make_unique<Node>();
            node->name = xml.name().toString();
            node->attributes = xml.attributes();
            Node *raw = node.get();
            if (open.empty()) {
                *rootNamespace = xml.namespaceUri().toString();
                root = std::move(node);
            } else {
                open.back()->children.push_back(std::move(node));
            }
            open.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            // QXmlStreamReader reports an unmatched end tag as an error, and atEnd() turns true
            // after an error, which ends the loop.
            open.pop_back();
        } else if (token == QXmlStreamReader::Characters && !open.empty()) {
            // Whitespace between child elements is collected as text too and later trimmed away by
            // textAt.
            open.back()->text += xml.text();
        }
    }
    // A document without a root element is refused with the same message as a reader error.
    if (xml.hasError() || !root) {
        *error = refusedFile(QStringLiteral("het is geen geldig XML-bestand (regel %1: %2).")
                                 .arg(xml.lineNumber())
                                 .arg(xml.hasError() ? xml.errorString() : QStringLiteral("leeg bestand")));
        return nullptr;
    }
    return root;
}

// An amount in euro as the message writes it: digits, at most two decimals.
std::optional<Money> euroAmount(const Node *amount, QString *error)
{
    // Up to 16 integer digits and five decimals pass the pattern. Trailing zeros beyond the second
    // decimal are dropped: "12.500" becomes 1250 cents, and "12.5" is padded to "50", also 1250
    // cents. "12.345" keeps three decimals and is refused.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,16})(?:\\.([0-9]{1,5}))?$"));
    if (!amount) {
        *error = QStringLiteral("een bedrag ontbreekt.");
        return std::nullopt;
    }
    const QString currency = amount->attributes.value(QStringLiteral("Ccy")).toString();
    // Any currency other than EUR, including a missing Ccy attribute, refuses the amount.
    if (currency != QLatin1String("EUR")) {
        *error = QStringLiteral("het bedrag %1 is niet in euro (%2).").arg(amount->text.trimmed(), currency);
        return std::nullopt;
    }
    const QRegularExpressionMatch match = form.match(amount->text.trimmed());
    QString decimals = match.captured(2);
    while (decimals.size() > 2 && decimals.endsWith(u'0'))
        decimals.chop(1);
    if (!match.hasMatch() || decimals.size() > 2) {
        *error = QStringLiteral("het bedrag %1 is geen bedrag in hele centen.").arg(amount->text.trimmed());
        return std::nullopt;
    }
    // Integer part times 100 plus the decimals padded to two digits, e.g. "7.05" gives 700 + 5 =
    // 705 cents.
    return Money::fromCents(match.captured(1).toLongLong() * 100 + decimals.leftJustified(2, u'0').toLongLong());
}

// The signed value of an amount with its credit/debit indicator.
std::optional<Money> signedAmount(const Node &parent, QString *error)
{
    const std::optional<Money> amount = euroAmount(parent.child(u"Amt"), error);
    if (!amount)
        return std::nullopt;
    // An indicator other than CRDT or DBIT, or none at all, refuses the amount even when the
    // amount itself is valid.
    const QString indicator = parent.textAt(u"CdtDbtInd");
    if (indicator == QLatin1String("CRDT"))
        return *amount;
    if (indicator == QLatin1String("DBIT"))
        return -*amount;
    *error = QStringLiteral("bij het bedrag %1 staat niet of het bij (CRDT) of af (DBIT) is.").arg(amount->toString());
    return std::nullopt;
}

QDate dateAt(const Node &node, QStringView path)
{
    // A Dt child is preferred over DtTm, of which only the date part is kept; an absent element,
    // or one with neither child, gives an invalid QDate.
    const Node *date = node.at(path);
    if (!date)
        return QDate();
    if (const Node *day = date->child(u"Dt"))
        return QDate::fromString(day->text.trimmed(), Qt::ISODate);
    if (const Node *moment = date->child(u"DtTm"))
        return QDateTime::fromString(moment->text.trimmed(), Qt::ISODate).date();
    return QDate();
}

QString bankTransactionCode(const Node *code)
{
    if (!code)
        return QString();
    // The structured form is joined as domain, family and subfamily with slashes, e.g.
    // "PMNT/IDDT/UPDD", the form isReturnCode compares with. Without it the proprietary code is
    // used, and no code element gives an empty string.
    if (const Node *domain = code->child(u"Domn"))
        return QStringList{domain->textAt(u"Cd"), domain->textAt(u"Fmly/Cd"), domain->textAt(u"Fmly/SubFmlyCd")}.join(
            u'/');
    return code->textAt(u"Prtry/Cd");
}

bool isReturnCode(const QString &code)
{
    // Issued direct debits that came back: unpaid, reversal, refund, return.
    static const QStringList returned{QStringLiteral("PMNT/IDDT/UPDD"), QStringLiteral("PMNT/IDDT/RPCR"),
                                      QStringLiteral("PMNT/IDDT/PRDD"), QStringLiteral("PMNT/IDDT/RCDD"),
                                      QStringLiteral("PMNT/RDDT/UPDD"), QStringLiteral("PMNT/RDDT/PRDD")};
    // Exact comparison, so the joined code must match in case and order.
    return returned.contains(code);
}

// Checks and converts one Stmt element. node refers into the tree owned by ReadCamt053, so it must
// stay alive while read runs. The totals below are filled by readBalances and readEntries and used
// by checkSummary, which is why read calls them in that order.
struct Statement
{
    explicit Statement(const Node &statementNode)
        : node(statementNode)
    {}

    const Node &node;
    QString error;
    BankStatement result;

    bool read(const QString &expectedIban)
    {
        // Header fields come first so the id can name the statement in later messages.
        result.id = node.textAt(u"Id");
        result.electronicSequence = node.textAt(u"ElctrncSeqNb");
        result.created = QDateTime::fromString(node.textAt(u"CreDtTm"), Qt::ISODate);
        result.iban = CompactIban(node.textAt(u"Acct/Id/IBAN"));
        if (const Node *period = node.child(u"FrToDt")) {
            result.fromDate = QDateTime::fromString(period->textAt(u"FrDtTm"), Qt::ISODate).date();
            result.toDate = QDateTime::fromString(period->textAt(u"ToDtTm"), Qt::ISODate).date();
        }
        if (result.id.isEmpty() || !result.created.isValid())
            return fail(QStringLiteral("een afschrift heeft geen kenmerk of aanmaakdatum."));
        if (result.iban.isEmpty())
            return fail(QStringLiteral("afschrift %1 noemt geen IBAN van de rekening.").arg(result.id));
        const QString expected = CompactIban(expectedIban);
        // An empty expected IBAN skips the account check; otherwise both sides are compacted
        // before they are compared.
        if (!expected.isEmpty() && result.iban != expected)
            return fail(QStringLiteral("afschrift %1 is van rekening %2, niet van de rekening van de vereniging (%3).")
                            .arg(result.id, FormatIban(result.iban), FormatIban(expected)));
        // Short-circuits: entries are read only once both balances are known, since readEntries
        // dereferences opening and closing, and the summary is checked only after all entries are
        // counted.
        return readBalances() && readEntries() && checkSummary();
    }

    bool fail(const QString &why)
    {
        error = why;
        return false;
    }

    std::optional<Money> opening;
    std::optional<Money> closing;
    Money booked;
    int bookedEntries = 0;
    // credits and debits are both positive totals; debits grows by subtracting the negative entry
    // amounts.
    Money credits;
    Money debits;
    int creditEntries = 0;
    int debitEntries = 0;

    bool readBalances()
    {
        // OPBD always sets the opening balance, and PRCD sets it only when none is set yet, so
        // OPBD wins in either order. A later CLBD replaces an earlier one. Other balance types
        // must still hold valid amounts but are otherwise ignored.
        for (const Node *balance : node.all(u"Bal")) {
            const QString type = balance->textAt(u"Tp/CdOrPrtry/Cd");
            QString why;
            const std::optional<Money> amount = signedAmount(*balance, &why);
            if (!amount)
                return fail(why);
            if (type == QLatin1String("OPBD") || (type == QLatin1String("PRCD") && !opening))
                opening = amount;
            else if (type == QLatin1String("CLBD"))
                closing = amount;
        }
        if (!opening || !closing)
            return fail(QStringLiteral("afschrift %1 heeft geen begin- en eindsaldo (OPBD en CLBD).").arg(result.id));
        result.openingBalance = *opening;
        result.closingBalance = *closing;
        return true;
    }

    bool readEntries()
    {
        for (const Node *entry : node.all(u"Ntry")) {
            const QString status = entry->textAt(u"Sts");
            if (status.isEmpty())
                return fail(QStringLiteral("een boeking in afschrift %1 heeft geen status.").arg(result.id));
            // Entries with another status count in no total and produce no item.
            if (status != QLatin1String("BOOK"))
                continue; // pending and informational entries are not on the balance
            QString why;
            const std::optional<Money> amount = signedAmount(*entry, &why);
            if (!amount)
                return fail(why);
            booked += *amount;
            ++bookedEntries;
            if (amount->isNegative()) {
                debits -= *amount;
                ++debitEntries;
            } else {
                credits += *amount;
                ++creditEntries;
            }
            if (!readItems(*entry, *amount))
                return false;
        }
        // The booked entries must bridge the balances exactly, e.g. opening 100.00 plus booked
        // -25.50 must give closing 74.50.
        if (*opening + booked != *closing)
            return fail(
                QStringLiteral("in afschrift %1 geven het beginsaldo %2 en de boekingen (%3) niet het "
                               "eindsaldo %4.")
                    .arg(result.id, opening->toDisplayString(), booked.toDisplayString(), closing->toDisplayString()));
        return true;
    }

    // Splits one booked entry into items, one per TxDtls across all NtryDtls groups, or a single
    // item when there are none; items carry the positive amount and a kind for the sign.
    bool readItems(const Node &entry, Money signedAmount)
    {
        QList<const Node *> details;
        for (const Node *group : entry.all(u"NtryDtls"))
            details += group->all(u"TxDtls");
        const Money amount = signedAmount.isNegative() ? -signedAmount : signedAmount;
        StatementItem base;
        base.amount = amount;
        base.reversal = entry.textAt(u"RvslInd") == QLatin1String("true");
        base.bookingDate = dateAt(entry, u"BookgDt");
        base.valueDate = dateAt(entry, u"ValDt");
        base.entryReference = entry.textAt(u"AcctSvcrRef");
        if (base.entryReference.isEmpty())
            base.entryReference = entry.textAt(u"NtryRef");
        base.bankTransactionCode = bankTransactionCode(entry.child(u"BkTxCd"));
        base.kind = signedAmount.isNegative() ? StatementItemKind::Debit : StatementItemKind::Credit;
        if (details.isEmpty()) {
            finishItem(base, nullptr);
            return true;
        }
        Money sum;
        for (const Node *detail : std::as_const(details)) {
            StatementItem item = base;
            // With several transactions each needs its own amount, TxAmt before InstdAmt, while a
            // single one keeps the entry amount unless it gives its own. An entry of 30.00 with
            // details of 10.00 and 20.00 gives two items; 10.00 and 15.00 is refused by the sum
            // check.
            if (details.size() > 1 || detail->at(u"AmtDtls")) {
                const Node *detailAmount = detail->at(u"AmtDtls/TxAmt/Amt");
                if (!detailAmount)
                    detailAmount = detail->at(u"AmtDtls/InstdAmt/Amt");
                if (!detailAmount && details.size() > 1)
                    return fail(
                        QStringLiteral("een transactie in boeking %1 heeft geen bedrag.").arg(base.entryReference));
                if (detailAmount) {
                    QString why;
                    const std::optional<Money> value = euroAmount(detailAmount, &why);
                    if (!value)
                        return fail(why);
                    item.amount = *value;
                }
            }
            // Items are appended by finishItem before the sum check; on a mismatch the whole
            // statement fails and ReadCamt053 does not return it.
            sum += item.amount;
            finishItem(item, detail);
        }
        if (sum != amount)
            return fail(QStringLiteral("de transacties van boeking %1 (samen %2) tellen niet op tot het bedrag "
                                       "van de boeking (%3).")
                            .arg(base.entryReference, sum.toDisplayString(), amount.toDisplayString()));
        return true;
    }

    void finishItem(StatementItem item, const Node *detail)
    {
        if (detail) {
            const QString endToEnd = detail->textAt(u"Refs/EndToEndId");
            // The placeholder NOTPROVIDED is treated as no end-to-end id.
            if (endToEnd != QLatin1String("NOTPROVIDED"))
                item.endToEndId = endToEnd;
            item.mandateReference = detail->textAt(u"Refs/MndtId");
            QStringList lines;
            if (const Node *remittance = detail->child(u"RmtInf")) {
                // Unstructured lines are joined with spaces; among structured parts the last
                // non-empty creditor reference wins.
                for (const Node *line : remittance->all(u"Ustrd"))
                    lines << line->text.trimmed();
                for (const Node *structured : remittance->all(u"Strd"))
                    if (const QString reference = structured->textAt(u"CdtrRefInf/Ref"); !reference.isEmpty())
                        item.paymentReference = reference;
            }
            item.remittance = lines.join(u' ');
            const bool credit = item.kind == StatementItemKind::Credit;
            // The counterparty is the debtor for money in and the creditor for money out.
            item.counterpartyName = detail->textAt(credit ? u"RltdPties/Dbtr/Nm" : u"RltdPties/Cdtr/Nm");
            item.counterpartyIban =
                CompactIban(detail->textAt(credit ? u"RltdPties/DbtrAcct/Id/IBAN" : u"RltdPties/CdtrAcct/Id/IBAN"));
            // A detail's own transaction code replaces the entry's only when it is non-empty.
            if (const QString code = bankTransactionCode(detail->child(u"BkTxCd")); !code.isEmpty())
                item.bankTransactionCode = code;
            // Return information turns a debit into a returned direct debit, while a credit keeps
            // its kind but still carries the reason; the Cd reason is preferred over the
            // proprietary one.
            if (const Node *returned = detail->child(u"RtrInf")) {
                item.returnReason = returned->textAt(u"Rsn/Cd");
                if (item.returnReason.isEmpty())
                    item.returnReason = returned->textAt(u"Rsn/Prtry");
                if (!credit)
                    item.kind = StatementItemKind::ReturnedDirectDebit;
            }
        }
        // Applies to items without details too: a debit whose code is in the return list becomes a
        // returned direct debit.
        if (item.kind == StatementItemKind::Debit && isReturnCode(item.bankTransactionCode))
            item.kind = StatementItemKind::ReturnedDirectDebit;
        if (!item.returnReason.isEmpty())
            item.returnReasonText = ReturnReasonText(item.returnReason);
        result.items.append(item);
    }

    // The summary, when the bank gives one, must agree with the entries.
    bool checkSummary()
    {
        // A statement without a summary passes this check.
        const Node *summary = node.child(u"TxsSummry");
        if (!summary)
            return true;
        struct Total
        {
            const char16_t *path;
            int count;
            Money sum;
        };
        // debits is positive, so the TtlNtries total is the gross sum of both sides, e.g. credits
        // 50.00 and debits 20.00 give 70.00, not 30.00.
        const Money all = credits + debits;
        for (const Total &total :
             {Total{u"TtlNtries", bookedEntries, all}, Total{u"TtlCdtNtries", creditEntries, credits},
              Total{u"TtlDbtNtries", debitEntries, debits}}) {
            const Node *part = summary->child(total.path);
            if (!part)
                continue;
            const QString count = part->textAt(u"NbOfNtries");
            // An empty count or sum is not checked, so either may be present alone.
            if (!count.isEmpty() && count.toInt() != total.count)
                return fail(QStringLiteral("afschrift %1 noemt %2 boekingen in %3, maar heeft er %4.")
                                .arg(result.id, count, QString::fromUtf16(total.path))
                                .arg(total.count));
            const QString sum = part->textAt(u"Sum");
            if (!sum.isEmpty() && Money::parse(sum) != total.sum)
                return fail(QStringLiteral("afschrift %1 noemt als totaal van %2 %3, maar de boekingen tellen op "
                                           "tot %4.")
                                .arg(result.id, QString::fromUtf16(total.path), sum, total.sum.toDisplayString()));
        }
        return true;
    }
};

} // namespace

StatementReadResult ReadCamt053(const QByteArray &document, const QString &expectedIban)
{
    StatementReadResult result;
    QString rootNamespace;
    const std::unique_ptr<Node> root = parse(document, &result.error, &rootNamespace);
    if (!root)
        return result;
    const Node *message = root->child(u"BkToCstmrStmt");
    // The root must be a Document in exactly the camt.053.001.02 namespace and contain
    // BkToCstmrStmt; the message names what was found instead.
    if (root->name != QLatin1String("Document") || rootNamespace != camt053Namespace || !message) {
        result.error = refusedFile(QStringLiteral("het is geen bankafschrift in het formaat camt.053.001.02 "
                                                  "(gevonden: %1 %2).")
                                       .arg(root->name, rootNamespace));
        return result;
    }
    const QList<const Node *> statements = message->all(u"Stmt");
    if (statements.isEmpty()) {
        result.error = refusedFile(QStringLiteral("het bestand bevat geen afschrift."));
        return result;
    }
    // The group header's message id is copied into each statement.
    const QString messageId = message->textAt(u"GrpHdr/MsgId");
    for (const Node *node : statements) {
        Statement statement(*node);
        statement.result.messageId = messageId;
        // The first failing statement discards those already read, so ok is set only after every
        // statement has passed.
        if (!statement.read(expectedIban)) {
            result.error = refusedFile(statement.error);
            result.statements.clear();
            return result;
        }
        result.statements.append(statement.result);
    }
    result.ok = true;
    return result;
}

StatementReadResult ReadCamt053File(const QString &fileName, const QString &expectedIban)
{
    // An unreadable file gets its own message naming the file and the system error, without the
    // refusedFile wrapping.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        StatementReadResult result;
        result.error = QStringLiteral("Het bestand %1 kan niet worden gelezen: %2").arg(fileName, file.errorString());
        return result;
    }
    return ReadCamt053(file.readAll(), expectedIban);
}

QString ReturnReasonText(const QString &code)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("AC01"), QStringLiteral("rekeningnummer onjuist")},
        {QStringLiteral("AC04"), QStringLiteral("rekening opgeheven")},
        {QStringLiteral("AC06"), QStringLiteral("rekening geblokkeerd")},
        {QStringLiteral("AC13"), QStringLiteral("rekening van een consument niet toegestaan")},
        {QStringLiteral("AG01"), QStringLiteral("incasso op deze rekening niet toegestaan")},
        {QStringLiteral("AG02"), QStringLiteral("ongeldige transactiecode")},
        {QStringLiteral("AM04"), QStringLiteral("onvoldoende saldo")},
        {QStringLiteral("AM05"), QStringLiteral("dubbele incasso")},
        {QStringLiteral("BE05"), QStringLiteral("incassant onbekend")},
        {QStringLiteral("CNOR"), QStringLiteral("bank van de incassant onbereikbaar")},
        {QStringLiteral("DNOR"), QStringLiteral("bank van de betaler onbereikbaar")},
        {QStringLiteral("FF01"), QStringLiteral("ongeldig bestandsformaat")},
        {QStringLiteral("MD01"), QStringLiteral("geen machtiging")},
        {QStringLiteral("MD02"), QStringLiteral("machtigingsgegevens ontbreken of zijn onjuist")},
        {QStringLiteral("MD06"), QStringLiteral("terugboeking op verzoek van de rekeninghouder")},
        {QStringLiteral("MD07"), QStringLiteral("rekeninghouder overleden")},
        {QStringLiteral("MS02"), QStringLiteral("geweigerd door de rekeninghouder")},
        {QStringLiteral("MS03"), QStringLiteral("reden niet opgegeven")},
        {QStringLiteral("RC01"), QStringLiteral("BIC onjuist")},
        {QStringLiteral("RR01"), QStringLiteral("gegevens van de rekeninghouder ontbreken (regelgeving)")},
        {QStringLiteral("RR02"), QStringLiteral("naam of adres van de rekeninghouder ontbreekt (regelgeving)")},
        {QStringLiteral("RR03"), QStringLiteral("naam of adres van de incassant ontbreekt (regelgeving)")},
        {QStringLiteral("RR04"), QStringLiteral("geweigerd om redenen van regelgeving")},
        {QStringLiteral("SL01"), QStringLiteral("geweigerd door een dienst van de bank van de betaler")},
    };
    // The lookup trims and upper-cases the code; an unknown code falls back to "reden" followed by
    // the trimmed code in its original case, e.g. " xy99" gives "reden xy99".
    return texts.value(code.trimmed().toUpper(), QStringLiteral("reden %1").arg(code.trimmed()));
}
