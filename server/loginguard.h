#pragma once

#include "hashinggate.h"
#include "ratelimiter.h"

#include <QString>

class Database;

// What stands before a password is hashed: attempts per client address (registrations count
// as attempts), failed passwords per account, and the gate that bounds the hashing itself.
//
// An account is never locked: once its failures are over their rate, only addresses in good
// standing (no failed password of their own lately) may still try it, so an attacker slows
// himself down without keeping the owner out. Attempts an address was refused for its own
// rate cost the account nothing.
class LoginGuard
{
public:
    // `perMinute` attempts a minute from one address, half that many failures for one
    // account, each with that many at once; `hashingThreads` hashes at once (0: one less than the
    // cores), and four times as many waiting. `checksPerMinute` e-mail checks a minute from one
    // address, with that many at once.
    LoginGuard(int perMinute, int hashingThreads, int checksPerMinute = 60);

    // False when the address is over its rate, or the account over its failures and the
    // address not in good standing; `retryAfter` then says when to try again, in seconds.
    bool admit(const QString &address, const QString &account, int *retryAfter);
    // A wrong password from an admitted attempt.
    void failed(const QString &address, const QString &account);
    // False when the address asked whether e-mails have accounts too often: answering every
    // such question at full speed would list the accounts of the service.
    bool admitCheck(const QString &address, int *retryAfter);
    HashingGate &hashing() { return m_hashing; }
    // Keeps the rates in `database`, shared by every instance that uses it; the hashing gate
    // stays per process (it guards this machine's cores).
    void share(Database &database);

private:
    RateLimiter m_byAddress;
    RateLimiter m_accountFailures;
    RateLimiter m_addressFailures;
    RateLimiter m_checks;
    HashingGate m_hashing;
};
