/*
 * Maps a selection kind to the name stored in BESTAND, counts the non-blank conditions of a stored
 * selection, and recognises the three group selections by their descriptions.
 */
#include "SelectionTypes.h"

QString KindFileName(SelectionKind kind)
{
    return kind == SelectionKind::Members ? QStringLiteral("Leden") : QStringLiteral("Notas");
}

int StoredSelection::conditionCount() const
{
    int count = 0;
    // A blank slot is skipped rather than ending the count, so slots 0 and 2 filled give 2.
    for (const QString &expression : expressions)
        if (!expression.trimmed().isEmpty())
            ++count;
    return count;
}

GroupSelection GroupSelectionFor(const QString &description, SelectionKind kind)
{
    // Only member selections can be group selections. The description is trimmed and compared
    // without regard to case.
    if (kind != SelectionKind::Members)
        return GroupSelection::None;
    const QString name = description.trimmed();
    if (name.compare(QLatin1String("Maakt deel uit van groep"), Qt::CaseInsensitive) == 0)
        return GroupSelection::MemberOf;
    if (name.compare(QLatin1String("Maakt geen deel uit van groep"), Qt::CaseInsensitive) == 0)
        return GroupSelection::NotMemberOf;
    if (name.compare(QLatin1String("Alle groepen"), Qt::CaseInsensitive) == 0)
        return GroupSelection::AnyGroup;
    return GroupSelection::None;
}
