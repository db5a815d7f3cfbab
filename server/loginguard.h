#pragma once

#include "hashinggate.h"
#include "ratelimiter.h"

#include <QString>

// What stands before a password is hashed: attempts per client address and per account
// (registrations count as attempts), and the gate that bounds the hashing itself.
class LoginGuard
{
public:
    // `perMinute` attempts a minute from one address, half that for one account, each with
    // that many at once; `hashingThreads` hashes at once (0: one less than the cores), and
    // four times as many waiting.
    // `checksPerMinute` e-mail checks a minute from one address, with that many at once.
    LoginGuard(int perMinute, int hashingThreads, int checksPerMinute = 60);

    // False when the address or the account is over its rate; `retryAfter` then says when
    // to try again, in seconds.
    bool admit(const QString &address, const QString &account, int *retryAfter);
    // False when the address asked whether e-mails have accounts too often: answering every
    // such question at full speed would list the accounts of the service.
    bool admitCheck(const QString &address, int *retryAfter);
    HashingGate &hashing() { return m_hashing; }

private:
    RateLimiter m_byAddress;
    RateLimiter m_byAccount;
    RateLimiter m_checks;
    HashingGate m_hashing;
};
