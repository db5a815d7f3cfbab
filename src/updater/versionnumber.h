#pragma once

#include <QString>
#include <QVector>

// A dotted version ("3.0.44") compared component by component, so 3.0.10 < 3.1.0. Missing
// trailing components count as 0 (3.1 == 3.1.0). A text that is not dot-separated decimal
// numbers is invalid and newer than nothing.
class VersionNumber
{
public:
    explicit VersionNumber(const QString &text);

    bool isValid() const { return !m_parts.isEmpty(); }
    // <0, 0 or >0; invalid versions compare equal to everything, so check isValid() first.
    int compare(const VersionNumber &other) const;

    // True only when both are valid and `candidate` is strictly newer than `current`.
    static bool isNewer(const QString &candidate, const QString &current);

private:
    QVector<quint32> m_parts;
};
