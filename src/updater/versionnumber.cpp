/*
 * Parses a dotted version string into at most eight decimal components and compares two such
 * lists; a string that fails to parse leaves the list empty, which is what marks it invalid.
 */
#include "updater/versionnumber.h"

#include <QStringList>

namespace {
// Decimal digits only: toUInt() would also take "+1" or " 1".
bool isNumber(const QString &part)
{
    // At most nine digits, so every accepted part fits in quint32 (999999999 is below 4294967295)
    // and toUInt() cannot overflow.
    if (part.isEmpty() || part.size() > 9)
        return false;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

VersionNumber::VersionNumber(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    // Too many parts, or a bad part such as the empty one in "3..1", returns with m_parts left
    // empty.
    if (parts.size() > 8)
        return;
    QVector<quint32> numbers;
    for (const QString &part : parts) {
        if (!isNumber(part))
            return;
        numbers << part.toUInt();
    }
    m_parts = numbers;
}

int VersionNumber::compare(const VersionNumber &other) const
{
    if (!isValid() || !other.isValid())
        return 0;
    const int count = qMax(m_parts.size(), other.m_parts.size());
    for (int i = 0; i < count; ++i) {
        // value(i) gives 0 past the end, so 3.1 against 3.1.0 compares 0 with 0 at i=2 and they
        // are equal; 3.0.10 against 3.1 gives -1 at i=1.
        const quint32 mine = m_parts.value(i);
        const quint32 theirs = other.m_parts.value(i);
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    return 0;
}

bool VersionNumber::isNewer(const QString &candidate, const QString &current)
{
    const VersionNumber a(candidate);
    const VersionNumber b(current);
    return a.isValid() && b.isValid() && a.compare(b) > 0;
}
