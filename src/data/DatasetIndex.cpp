/*
 * Orders a client dataset by an index text. parse turns the text into IndexKeys; compare and less
 * order rows key by key; sortedRows sorts all rows by per-key summaries before any full cell
 * comparison. For searching, rebuildSearchKeys stores each visible row's first-key summary in
 * visible order plus every 32nd of them as a coarse sample. moveSearchKey keeps both in step with
 * each visible-row move, and lowerBound narrows by sample, then summary, then full comparison.
 * setKeys drops all summaries, so rebuildSearchKeys must follow before a summarised search.
 */
#include "DatasetIndex.h"

#include <QStringList>
#include <algorithm>

namespace {
// With 100 visible rows the sample holds positions 0, 32, 64 and 96, and a summary search then
// scans at most one 32-entry block.
constexpr size_t keySampleStride = 32;
}

// Each ';'-separated part is a field name followed by any of ASC, DESC and CASE; blank parts are
// skipped and empty text gives no keys. error must not be null, as it is written on failure.
// Example: "NAAM;VOORLETTERS DESC" gives two keys, the second descending.
std::optional<std::vector<IndexKey>> DatasetIndex::parse(const QString &text, const QHash<QString, int> &fieldByName,
                                                         QString *error)
{
    std::vector<IndexKey> keys;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        IndexKey key;
        // The lookup uses the upper-cased first word, so the map must hold upper-case names.
        key.field = fieldByName.value(words.first().toUpper(), -1);
        if (key.field < 0) {
            *error = QStringLiteral("Onbekend veld %1 in de volgorde").arg(words.first());
            return std::nullopt;
        }
        for (const QString &word : words.mid(1)) {
            // DESC sets descending and CASE makes text compare case-sensitively; ASC is accepted
            // and changes nothing.
            if (word.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                key.descending = true;
            else if (word.compare(QLatin1String("CASE"), Qt::CaseInsensitive) == 0)
                key.caseInsensitive = false;
            else if (word.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0) {
                *error = QStringLiteral("Onbekende aanduiding %1 in de volgorde").arg(word);
                return std::nullopt;
            }
        }
        keys.push_back(key);
    }
    return keys;
}

void DatasetIndex::setKeys(std::vector<IndexKey> keys)
{
    indexKeys = std::move(keys);
    // Summaries built for the old keys no longer fit, so they are dropped and stay off until
    // rebuildSearchKeys.
    summarised = false;
    visibleKeys.clear();
    sampledKeys.clear();
}

int DatasetIndex::compare(const RowStore &a, int rowA, const RowStore &b, int rowB, int keyCount) const
{
    // A keyCount above the number of keys is clamped to it; 0 compares nothing and gives 0.
    const size_t count = keyCount < 0 ? indexKeys.size() : std::min(size_t(keyCount), indexKeys.size());
    for (size_t i = 0; i < count; ++i) {
        const IndexKey &key = indexKeys[i];
        const int comparison = CompareCells(a, rowA, b, rowB, key.field, key.caseInsensitive);
        if (comparison != 0)
            return key.descending ? -comparison : comparison;
    }
    return 0;
}

bool DatasetIndex::less(const RowStore &store, int a, int b) const
{
    const int comparison = compare(store, a, store, b);
    // Ties fall back to the row number, so equal keys keep store order and any sort using this
    // gives a stable result.
    return comparison != 0 ? comparison < 0 : a < b;
}

std::vector<int> DatasetIndex::sortedRows(const RowStore &store) const
{
    std::vector<int> rows(size_t(store.rowCount()));
    for (int row = 0; row < store.rowCount(); ++row)
        rows[size_t(row)] = row;
    if (indexKeys.empty())
        return rows;
    // Most pairs are told apart by the summaries of their keys, without
    // touching the rows; a key whose summaries tie is compared in full
    // unless both summaries hold the whole key.
    const int rowCount = store.rowCount();
    const size_t keyCount = indexKeys.size();
    // Summaries are laid out row by row, keyCount per row: with two keys, key 1 of row 3 is at 3 *
    // 2 + 1 = 7.
    std::vector<SearchKey> summaries(size_t(rowCount) * keyCount);
    std::vector<char> whole(summaries.size());
    for (size_t k = 0; k < keyCount; ++k) {
        const IndexKey &key = indexKeys[k];
        const FieldType type = store.fields()[key.field].type;
        if (!HasSearchKey(type))
            continue; // equal empty summaries, never whole: always compared in full
        const bool text = type == FieldType::Text;
        for (int row = 0; row < rowCount; ++row) {
            const size_t at = size_t(row) * keyCount + k;
            // The summary is made in the key's direction, so plain < on summaries already orders
            // descending keys; only the full comparison below flips the sign.
            summaries[at] = SearchKeyOf(store, row, key.field, key.caseInsensitive, key.descending);
            // Non-text keys and NULLs are always whole; text counts as whole up to 7 characters,
            // beyond which equal summaries may hide different text.
            whole[at] = !text || store.isNull(row, key.field) || store.text(row, key.field).size() <= 7;
        }
    }
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (size_t k = 0; k < keyCount; ++k) {
            const size_t atA = size_t(a) * keyCount + k;
            const size_t atB = size_t(b) * keyCount + k;
            if (summaries[atA] != summaries[atB])
                return summaries[atA] < summaries[atB];
            if (whole[atA] && whole[atB])
                continue;
            const IndexKey &key = indexKeys[k];
            const int comparison = CompareCells(store, a, store, b, key.field, key.caseInsensitive);
            if (comparison != 0)
                return key.descending ? comparison > 0 : comparison < 0;
        }
        // All keys equal: the row number decides, as in less.
        return a < b;
    });
    return rows;
}

bool DatasetIndex::usesSearchKeys(const RowStore &store) const
{
    // Only the first key's field type decides whether summaries are used.
    return !indexKeys.empty() && HasSearchKey(store.fields()[indexKeys.front().field].type);
}

SearchKey DatasetIndex::searchKeyOf(const RowStore &rows, int row) const
{
    const IndexKey &key = indexKeys.front();
    return SearchKeyOf(rows, row, key.field, key.caseInsensitive, key.descending);
}

void DatasetIndex::rebuildSearchKeys(const RowStore &store, const std::vector<int> &visibleRows)
{
    visibleKeys.clear();
    // visibleKeys runs parallel to visibleRows; when not summarised it stays empty, and so does
    // the sample.
    summarised = usesSearchKeys(store);
    if (summarised) {
        visibleKeys.reserve(visibleRows.size());
        for (int row : visibleRows)
            visibleKeys.push_back(searchKeyOf(store, row));
    }
    sampleSearchKeys();
}

void DatasetIndex::moveSearchKey(const RowStore &store, int from, int to, int row)
{
    if (!summarised)
        return;
    // from is applied before to, so to is a position after removal: moving a row from 5 to 2
    // erases entry 5, then inserts the row's freshly computed summary at 2.
    if (from >= 0)
        visibleKeys.erase(visibleKeys.begin() + from);
    if (to >= 0)
        visibleKeys.insert(visibleKeys.begin() + to, searchKeyOf(store, row));
    // The sample is rebuilt whole after every move, since all later positions shift.
    sampleSearchKeys();
}

void DatasetIndex::sampleSearchKeys()
{
    sampledKeys.clear();
    sampledKeys.reserve(visibleKeys.size() / keySampleStride + 1);
    for (size_t at = 0; at < visibleKeys.size(); at += keySampleStride)
        sampledKeys.push_back(visibleKeys[at]);
}

// Lower (or upper) bound of key among the visible summaries: first among the
// samples, then within one stride of the full array.
size_t DatasetIndex::searchKeyBound(const SearchKey &key, bool upper) const
{
    const auto sample = upper ? std::upper_bound(sampledKeys.begin(), sampledKeys.end(), key)
                              : std::lower_bound(sampledKeys.begin(), sampledKeys.end(), key);
    // block is the first sample not below key (above key, for upper); the bound then lies after
    // position (block - 1) * 32 and no later than block * 32. Example: block 2 searches positions
    // 32 to 63, and a result of 64 means the bound is at sample 2 itself.
    const size_t block = size_t(sample - sampledKeys.begin());
    // The key is at or before the first visible summary (strictly before, for upper), so the bound
    // is position 0.
    if (block == 0)
        return 0;
    const auto begin = visibleKeys.begin() + qsizetype((block - 1) * keySampleStride);
    const auto end = visibleKeys.begin() + qsizetype(std::min(block * keySampleStride, visibleKeys.size()));
    const auto found = upper ? std::upper_bound(begin, end, key) : std::lower_bound(begin, end, key);
    return size_t(found - visibleKeys.begin());
}

// Whether the probe's summary holds its whole first key: then a row with the
// same summary has the same key or (text) a longer one, which in ascending
// order comes after it.
bool DatasetIndex::summaryIsWholeKey(const RowStore &store, const RowStore &probe) const
{
    const IndexKey &key = indexKeys.front();
    if (probe.isNull(0, key.field) || store.fields()[key.field].type != FieldType::Text)
        return true;
    // A descending text key never counts as whole here, so the full comparison always settles it.
    return !key.descending && probe.text(0, key.field).size() <= 7;
}

int DatasetIndex::lowerBound(const RowStore &store, const std::vector<int> &visibleRows, const RowStore &probe,
                             int keyCount) const
{
    auto begin = visibleRows.begin();
    auto end = visibleRows.end();
    if (summarised) {
        const SearchKey key = searchKeyOf(probe, 0);
        const qsizetype first = qsizetype(searchKeyBound(key, false));
        if (keyCount == 1 && summaryIsWholeKey(store, probe))
            return int(first); // every row with this summary is at or after the probe
        // Otherwise the full comparison runs only over rows whose summaries equal the probe's,
        // between the lower and upper summary bounds.
        end = visibleRows.begin() + qsizetype(searchKeyBound(key, true));
        begin += first;
    }
    const auto found =
        std::lower_bound(begin, end, 0, [&](int row, int) { return compare(store, row, probe, 0, keyCount) < 0; });
    return int(found - visibleRows.begin());
}
