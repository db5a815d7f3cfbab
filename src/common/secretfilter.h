#pragma once

#include <QString>

// Keeps known secrets (the account token, passwords) out of everything that goes through Qt's
// message handler: our traces, and warnings of Qt itself that quote an address or a reply.
class SecretFilter
{
public:
    // Routes Qt's messages through the filter to the handler that was installed before.
    static void install();
    // Registers the current value of a named secret; an empty value forgets it.
    static void setSecret(const QString &name, const QString &value);
    // The text with every registered secret written as "***".
    static QString redact(const QString &text);
};
