#pragma once

#include "shared/Connection.h"

#include <QString>
#include <QVariantList>
#include <vector>

// Member-like rows for benchmarks: Dutch names, addresses, dates and amounts
// drawn from a fixed seed, so that every run sees the same club.
struct SyntheticMember
{
    QVariantList values; // in the column order of SyntheticMemberColumns()
};

QString SyntheticMemberTableDefinition(const QString &table);
QStringList SyntheticMemberColumns();
std::vector<SyntheticMember> SyntheticMembers(int count);

// Creates the table and fills it in one transaction.
bool FillSyntheticMemberTable(Connection &connection, const QString &table, int count, QString *error);
