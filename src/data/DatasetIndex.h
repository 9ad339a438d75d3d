#pragma once

#include "RowStore.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// One key of the index: a field, its direction and, for text, whether case
// counts.
struct IndexKey
{
    int field = -1;
    bool descending = false;
    bool caseInsensitive = true;
};

// The index of a client dataset ("NAAM;VOORLETTERS DESC"): its keys, the one
// comparison that both sorts the rows and searches them, and the summaries
// of the visible rows' first key that let a search skip most rows.
class DatasetIndex
{
public:
    // The keys of an index text, by field name (upper case) to field number;
    // nothing, with the reason in error, for an unknown field or word.
    static std::optional<std::vector<IndexKey>> parse(const QString &text, const QHash<QString, int> &fieldByName,
                                                      QString *error);

    void setKeys(std::vector<IndexKey> keys);
    const std::vector<IndexKey> &keys() const { return indexKeys; }
    bool isEmpty() const { return indexKeys.empty(); }

    // Row rowA of a against row rowB of b on the first keyCount keys (all
    // when negative), each in its direction: below 0 when rowA comes first.
    int compare(const RowStore &a, int rowA, const RowStore &b, int rowB, int keyCount = -1) const;
    // Whether row a of store comes before row b; equal keys keep the order
    // of the rows, so the sort is stable.
    bool less(const RowStore &store, int a, int b) const;
    // Every row of store in index order.
    std::vector<int> sortedRows(const RowStore &store) const;

    // The summaries of the visible rows (indexes into store, in order).
    void rebuildSearchKeys(const RowStore &store, const std::vector<int> &visibleRows);
    // Keeps the summaries in step with a visible row that left position from
    // and/or arrived at position to (-1: none).
    void moveSearchKey(const RowStore &store, int from, int to, int row);
    // The first position among the visible rows whose first keyCount keys
    // are not before those of the probe's row 0: the summaries narrow the
    // range, the full comparison settles it.
    int lowerBound(const RowStore &store, const std::vector<int> &visibleRows, const RowStore &probe,
                   int keyCount) const;

private:
    bool usesSearchKeys(const RowStore &store) const;
    SearchKey searchKeyOf(const RowStore &rows, int row) const;
    void sampleSearchKeys();
    size_t searchKeyBound(const SearchKey &key, bool upper) const;
    bool summaryIsWholeKey(const RowStore &store, const RowStore &probe) const;

    std::vector<IndexKey> indexKeys;
    bool summarised = false;            // the first key can be summarised
    std::vector<SearchKey> visibleKeys; // the visible rows' first keys, when summarised
    std::vector<SearchKey> sampledKeys; // every keySampleStride-th of those, small enough to stay in cache
};
