/*
 * Serves the sign-in endpoints. The first is an e-mail check that tells the client whether to
 * register or ask for a password. The second is a password grant that both registers and logs in,
 * and the third is an authorization-code grant for social logins redirected to a loopback port.
 * Both grants end in replyToken, which issues a bearer token through AccountStore. The password
 * grant checks client credentials twice: the router's gate does it before the body is read, and
 * the handler does it again and discards the body on refusal. The logins guard in m_context
 * throttles e-mail checks and logins and limits concurrent hashing.
 */
#include "authroutes.h"

#include "accesslog.h"
#include "accountstore.h"
#include "formreader.h"
#include "httpreply.h"
#include "loginguard.h"
#include "loopbacktarget.h"

#include <QJsonObject>
#include <QXmlStreamWriter>

#include <openssl/crypto.h>

namespace {
const int maxPasswordBytes = 1024;
// A new account's password has at least this many characters; logins are not judged by it.
const int minPasswordCharacters = 8;

// Example: ("state", "unknown") gives an XML declaration followed by
// <response><state>unknown</state></response>.
QByteArray stateReply(const QString &element, const QString &value)
{
    QByteArray reply;
    QXmlStreamWriter xml(&reply);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("response"));
    xml.writeTextElement(element, value);
    xml.writeEndElement();
    xml.writeEndDocument();
    return reply;
}

bool sameText(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // CRYPTO_memcmp takes the same time whatever the bytes; only a length mismatch returns early.
    return x.size() == y.size() && CRYPTO_memcmp(x.constData(), y.constData(), x.size()) == 0;
}

void replyThrottled(HttpResponse &response, int retryAfter)
{
    // At least one second, even when the guard reports zero.
    response.setHeader("Retry-After", std::to_string(std::max(1, retryAfter)));
    HttpReply::error(response, 429, "too_many_requests");
}

QString param(const HttpRequest &request, const char *name)
{
    return QString::fromStdString(request.param(name));
}
} // namespace

void AuthRoutes::install(HttpRouter &router)
{
    router.get("/join/email/check.xml", [this](const HttpRequest &request, HttpResponse &response) {
        checkEmail(request, response);
    });
    // The client's credentials are in the head: a request without them is refused before
    // any of its body is read, and no body is read past what a login form needs.
    router
        .post("/oauth2/token",
              [this](const HttpRequest &request, HttpResponse &response,
                     const ContentReader &reader) { passwordGrant(request, response, reader); })
        .setBodyLimit(formLimit, true)
        .setGate([this](HttpRequest &request,
                        HttpResponse &response) { return admitClient(request, response); },
                 true);
    router.get("/oauth2/token", [this](const HttpRequest &request, HttpResponse &response) {
        codeGrant(request, response);
    });
}

bool AuthRoutes::isClient(const QString &id, const QString &secret) const
{
    // Both compared in full, so the time taken tells nothing about which part was wrong.
    const bool idMatches = sameText(id, m_context.clientId);
    const bool secretMatches = sameText(secret, m_context.clientSecret);
    return idMatches && secretMatches;
}

bool AuthRoutes::hasClientCredentials(const HttpRequest &request) const
{
    const QByteArray header = QByteArray::fromStdString(request.header("Authorization"));
    if (!header.startsWith("Basic "))
        return false;
    // After "Basic " comes strict base64 of "id:secret"; malformed base64 is refused rather than
    // decoded in part.
    const auto decoded = QByteArray::fromBase64Encoding(header.mid(6).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QString pair = QString::fromUtf8(*decoded);
    const int colon = pair.indexOf(QLatin1Char(':'));
    // Split at the first colon, so a secret may contain colons but an id may not, and an empty id
    // is refused.
    return colon > 0 && isClient(pair.left(colon), pair.mid(colon + 1));
}

bool AuthRoutes::admitClient(const HttpRequest &request, HttpResponse &response) const
{
    if (hasClientCredentials(request))
        return true;
    response.setHeader("WWW-Authenticate", "Basic realm=\"zelto\"");
    HttpReply::error(response, 401, "invalid_client");
    return false;
}

void AuthRoutes::replyToken(HttpResponse &response, qint64 accountId)
{
    const QString token = m_context.accounts.issueToken(accountId);
    if (token.isEmpty()) {
        HttpReply::error(response, 500, "server_error");
        return;
    }
    // QJsonObject writes its keys sorted, which puts access_token first.
    HttpReply::json(response, 200,
                    QJsonObject{{QStringLiteral("access_token"), token},
                                {QStringLiteral("token_type"), QStringLiteral("bearer")}});
}

void AuthRoutes::checkEmail(const HttpRequest &request, HttpResponse &response)
{
    int retryAfter = 0;
    // E-mail checks have their own per-address allowance, separate from the one for password
    // attempts.
    if (!m_context.logins.admitCheck(QString::fromStdString(request.remoteAddress), &retryAfter)) {
        response.setHeader("Retry-After", std::to_string(std::max(1, retryAfter)));
        // Errors here are XML like the success reply, unlike the JSON errors of the token
        // endpoints.
        HttpReply::xml(response, 429,
                       stateReply(QStringLiteral("error"), QStringLiteral("too_many_requests")));
        return;
    }
    const QString email = param(request, "email").trimmed();
    if (!AccountStore::isValidEmail(email)) {
        HttpReply::xml(response, 400,
                       stateReply(QStringLiteral("error"), QStringLiteral("invalid_email")));
        return;
    }
    // "unknown" sends the client to registration; any other state to the password step.
    const bool known = m_context.accounts.exists(email);
    HttpReply::xml(response, 200,
                   stateReply(QStringLiteral("state"),
                              known ? QStringLiteral("registered") : QStringLiteral("unknown")));
}

void AuthRoutes::passwordGrant(const HttpRequest &request, HttpResponse &response,
                               const ContentReader &reader)
{
    if (!admitClient(request, response)) {
        // The body is passed through a BodyReader bound to the same limit and discarded, rather
        // than read as a form.
        BodyReader(request, response, reader, m_context.bodyLimit(formLimit)).discard();
        return;
    }
    FormReader form(request, response, reader, m_context.bodyLimit(formLimit));
    const BodyReader::Result result = form.read(formLimit);
    // Too large becomes request_too_large and any other incomplete read becomes invalid_request;
    // the status comes from BodyReader::statusFor.
    if (result != BodyReader::Result::Complete) {
        HttpReply::error(response, BodyReader::statusFor(result),
                         result == BodyReader::Result::TooLarge ? "request_too_large"
                                                                : "invalid_request");
        return;
    }
    if (form.value(QStringLiteral("grant_type")) != "password") {
        HttpReply::error(response, 400, "unsupported_grant_type");
        return;
    }
    const QString email = QString::fromUtf8(form.value(QStringLiteral("username"))).trimmed();
    const QByteArray password = form.value(QStringLiteral("password"));
    // maxPasswordBytes bounds what is handed to the slow hash.
    if (!AccountStore::isValidEmail(email) || password.isEmpty() ||
        password.size() > maxPasswordBytes) {
        HttpReply::error(response, 400, "invalid_request");
        return;
    }

    // Every attempt is counted before any hashing, so a flood costs the server nothing.
    int retryAfter = 0;
    if (!m_context.logins.admit(QString::fromStdString(request.remoteAddress), email,
                                &retryAfter)) {
        AccessLog::event(QStringLiteral("password login throttled"));
        replyThrottled(response, retryAfter);
        return;
    }
    // The hashing guard's pass limits how many hashes run at once; when none is free, the client
    // is told to retry in one second.
    const auto pass = m_context.logins.hashing().enter();
    if (!*pass) {
        replyThrottled(response, 1);
        return;
    }

    // Login and registration are the same request: the client registers an e-mail that the
    // check called unknown, and logs in with one it called registered.
    std::optional<Account> account;
    if (!m_context.accounts.exists(email)) {
        // Counted in code points: toUcs4 counts a surrogate pair as one, so a password of seven
        // emoji is 7 characters, not 14.
        if (QString::fromUtf8(password).toUcs4().size() < minPasswordCharacters) {
            AccessLog::event(QStringLiteral("registration refused: the password is too short"));
            HttpReply::json(response, 400,
                            QJsonObject{{QStringLiteral("error"), QStringLiteral("weak_password")},
                                        {QStringLiteral("min_length"), minPasswordCharacters}});
            return;
        }
        bool failed = false;
        account = m_context.accounts.create(email, password, &failed);
        // failed means storage failed. nullopt without failed means another request took the
        // e-mail meanwhile, and that case falls through to verify below.
        if (failed) {
            AccessLog::event(QStringLiteral("registration failed: the account was not stored"));
            HttpReply::error(response, 500, "server_error");
            return;
        }
        if (account)
            AccessLog::event(QStringLiteral("account %1 registered").arg(account->id));
    }
    if (!account) {
        // Known, or registered a moment ago by a racing request: the password decides.
        account = m_context.accounts.verify(email, password);
        if (!account) {
            // Only a wrong password is recorded as a failure; throttled and malformed attempts
            // return earlier.
            m_context.logins.failed(QString::fromStdString(request.remoteAddress), email);
            AccessLog::event(QStringLiteral("password login refused"));
            HttpReply::error(response, 400, "invalid_grant");
            return;
        }
    }
    replyToken(response, account->id);
}

void AuthRoutes::codeGrant(const HttpRequest &request, HttpResponse &response)
{
    // This grant takes the client's id and secret from request parameters, not from an
    // Authorization header.
    if (param(request, "grant_type") != QLatin1String("authorization_code")) {
        HttpReply::error(response, 400, "unsupported_grant_type");
        return;
    }
    if (!isClient(param(request, "client_id"), param(request, "client_secret"))) {
        HttpReply::error(response, 401, "invalid_client");
        return;
    }
    // Parsed in StrictMode; LoopbackTarget alone decides whether the redirect may receive the
    // code.
    const QUrl redirect(param(request, "redirect_uri"), QUrl::StrictMode);
    if (!LoopbackTarget::isLoopback(redirect)) {
        HttpReply::error(response, 400, "invalid_grant");
        return;
    }
    const std::optional<Account> account =
        m_context.accounts.redeemCode(param(request, "code"), redirect.port());
    if (!account) {
        AccessLog::event(QStringLiteral("code exchange refused"));
        HttpReply::error(response, 400, "invalid_grant");
        return;
    }
    replyToken(response, account->id);
}
