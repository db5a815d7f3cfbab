/*
 * Serves an OAuth authorisation-code flow with S256 PKCE and a set of bearer-protected API calls
 * over the HTTPS test server, keeping all state in memory. A client gets a code from authorize,
 * trades it at token together with its verifier for a refresh token and an access token, and then
 * calls account, space, upload or share with that access token. Codes, refresh tokens, live and
 * expired access tokens, uploaded files keyed by lower-case path, the last shared link and the
 * serial counter are shared between handlers and guarded by m_mutex. Tests read and change this
 * state through accessors such as files, expireAccessTokens and lastSharedLink.
 */
#include "support/dropboxstandin.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace {

// authorize and token both require this exact redirect URI.
const char kRedirect[] = "http://127.0.0.1:6609";

QString header(const httplib::Request &request, const char *name)
{
    return QString::fromStdString(request.get_header_value(name));
}

void answerJson(httplib::Response &response, int status, const QJsonObject &object)
{
    response.status = status;
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
}

// Builds the body {"error_summary": "<tag>/...", "error": {".tag": "<tag>"}}.
void answerError(httplib::Response &response, int status, const QString &tag)
{
    answerJson(response, status,
               {{QStringLiteral("error_summary"), tag + QStringLiteral("/...")},
                {QStringLiteral("error"), QJsonObject{{QStringLiteral(".tag"), tag}}}});
}

void badRequest(httplib::Response &response, const QString &text)
{
    response.status = 400;
    response.set_content(text.toStdString(), "text/plain");
}

// Gives the prefix, the decimal number, then the first 16 hex digits of the SHA-1 of that number's
// text followed by the prefix; for example serial(3, "sl.") is "sl.3" followed by 16 hex digits,
// and each new number gives a new string.
QString serial(int n, const char *prefix)
{
    return QLatin1String(prefix) + QString::number(n) +
           QString::fromLatin1(
               QCryptographicHash::hash(QByteArray::number(n) + prefix, QCryptographicHash::Sha1)
                   .toHex()
                   .left(16));
}

} // namespace

bool DropboxStandIn::start()
{
    using namespace std::placeholders;
    // Handlers must be registered before the server starts so that the first request already finds
    // them.
    m_server.handle(QStringLiteral("GET"), QStringLiteral("/oauth2/authorize"),
                    std::bind(&DropboxStandIn::authorize, this, _1, _2));
    m_server.handle(QStringLiteral("POST"), QStringLiteral("/oauth2/token/"),
                    std::bind(&DropboxStandIn::token, this, _1, _2));
    m_server.handle(QStringLiteral("POST"), QStringLiteral("/2/users/get_current_account"),
                    std::bind(&DropboxStandIn::account, this, _1, _2));
    m_server.handle(QStringLiteral("POST"), QStringLiteral("/2/users/get_space_usage"),
                    std::bind(&DropboxStandIn::space, this, _1, _2));
    m_server.handle(QStringLiteral("POST"), QStringLiteral("/2/files/upload"),
                    std::bind(&DropboxStandIn::upload, this, _1, _2));
    m_server.handle(QStringLiteral("POST"), QStringLiteral("/2/sharing/create_shared_link"),
                    std::bind(&DropboxStandIn::share, this, _1, _2));
    return m_server.start();
}

QString DropboxStandIn::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.port());
}

void DropboxStandIn::expireAccessTokens()
{
    QMutexLocker lock(&m_mutex);
    // Access tokens that were live now draw "expired_access_token" rather than
    // "invalid_access_token"; refresh tokens are kept, so a refresh grant still gets a new access
    // token.
    m_expiredTokens.unite(m_liveTokens);
    m_liveTokens.clear();
}

QByteArray DropboxStandIn::file(const QString &pathLower) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.value(pathLower);
}

QStringList DropboxStandIn::files() const
{
    QMutexLocker lock(&m_mutex);
    return m_files.keys();
}

void DropboxStandIn::clearFiles()
{
    QMutexLocker lock(&m_mutex);
    m_files.clear();
}

QString DropboxStandIn::lastSharedLink() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastLink;
}

QString DropboxStandIn::issueAccessToken()
{
    // token() calls this with m_mutex held, which guards both m_serial and m_liveTokens.
    const QString token = serial(++m_serial, "sl.");
    m_liveTokens.insert(token);
    return token;
}

void DropboxStandIn::authorize(const httplib::Request &request, httplib::Response &response)
{
    auto param = [&](const char *name) {
        return QString::fromStdString(request.get_param_value(name));
    };
    // Any wrong parameter gives a 400; 43 characters is the length of an unpadded base64url
    // SHA-256 digest, which is what an S256 challenge is.
    if (param("client_id") != QLatin1String(kAppKey) ||
        param("redirect_uri") != QLatin1String(kRedirect) ||
        param("response_type") != QLatin1String("code") || param("state").isEmpty() ||
        param("code_challenge_method") != QLatin1String("S256") ||
        param("code_challenge").size() != 43 ||
        param("token_access_type") != QLatin1String("offline")) {
        badRequest(response, QStringLiteral("invalid authorisation request"));
        return;
    }
    QUrlQuery answer;
    // A denial still carries state, so the client can match the answer to its request.
    if (m_deny) {
        answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        answer.addQueryItem(QStringLiteral("error_description"),
                            QStringLiteral("The user chose not to give your app access"));
    } else {
        QMutexLocker lock(&m_mutex);
        const QString code = serial(++m_serial, "code");
        // The challenge is kept with the code so token can check the verifier against it later.
        m_codes.insert(code, param("code_challenge"));
        answer.addQueryItem(QStringLiteral("code"), code);
    }
    answer.addQueryItem(QStringLiteral("state"), param("state"));
    response.status = 302;
    response.set_header("Location", (QLatin1String(kRedirect) + QStringLiteral("/?") +
                                     answer.toString(QUrl::FullyEncoded))
                                        .toStdString());
}

void DropboxStandIn::token(const httplib::Request &request, httplib::Response &response)
{
    // Client authentication is HTTP Basic with the base64 of "key:secret".
    const QByteArray basic =
        "Basic " + (QByteArray(kAppKey) + ':' + QByteArray(kAppSecret)).toBase64();
    if (header(request, "Authorization").toLatin1() != basic) {
        answerJson(response, 401, {{QStringLiteral("error"), QStringLiteral("invalid_client")}});
        return;
    }
    if (header(request, "Content-Type") != QLatin1String("application/x-www-form-urlencoded")) {
        badRequest(response, QStringLiteral("form body expected"));
        return;
    }
    const QUrlQuery form(QString::fromStdString(request.body));
    auto value = [&](const char *name) {
        return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    QMutexLocker lock(&m_mutex);
    const QString grant = value("grant_type");
    QJsonObject answer{{QStringLiteral("token_type"), QStringLiteral("bearer")},
                       {QStringLiteral("expires_in"), m_lifetime.load()}};
    if (grant == QLatin1String("authorization_code")) {
        const QString code = value("code");
        const QString verifier = value("code_verifier");
        // Recomputes the S256 challenge from the verifier and requires it to match the one stored
        // for this code.
        const QString challenge = QString::fromLatin1(
            QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        if (!m_codes.contains(code) || m_codes.value(code) != challenge ||
            value("redirect_uri") != QLatin1String(kRedirect)) {
            answerJson(response, 400, {{QStringLiteral("error"), QStringLiteral("invalid_grant")}});
            return;
        }
        // A code is good once.
        m_codes.remove(code);
        const QString refresh = serial(++m_serial, "refresh");
        m_refreshTokens.insert(refresh);
        answer.insert(QStringLiteral("refresh_token"), refresh);
        answer.insert(QStringLiteral("account_id"), QStringLiteral("dbid:standin"));
    } else if (grant == QLatin1String("refresh_token")) {
        if (!m_refreshTokens.contains(value("refresh_token"))) {
            answerJson(response, 400, {{QStringLiteral("error"), QStringLiteral("invalid_grant")}});
            return;
        }
    } else {
        answerJson(response, 400,
                   {{QStringLiteral("error"), QStringLiteral("unsupported_grant_type")}});
        return;
    }
    answer.insert(QStringLiteral("access_token"), issueAccessToken());
    answerJson(response, 200, answer);
}

bool DropboxStandIn::bearer(const httplib::Request &request, httplib::Response &response)
{
    const QString authorization = header(request, "Authorization");
    if (!authorization.startsWith(QLatin1String("Bearer "))) {
        badRequest(response, QStringLiteral("Error in call: missing bearer token"));
        return false;
    }
    // Skips the seven characters of "Bearer ".
    const QString token = authorization.mid(7);
    QMutexLocker lock(&m_mutex);
    if (m_liveTokens.contains(token))
        return true;
    answerError(response, 401,
                m_expiredTokens.contains(token) ? QStringLiteral("expired_access_token")
                                                : QStringLiteral("invalid_access_token"));
    return false;
}

void DropboxStandIn::account(const httplib::Request &request, httplib::Response &response)
{
    if (!bearer(request, response))
        return;
    // An RPC call without arguments takes no body and no content type.
    if (!request.body.empty() || !header(request, "Content-Type").trimmed().isEmpty()) {
        badRequest(response, QStringLiteral("Error in call: unexpected body or content type"));
        return;
    }
    answerJson(response, 200,
               {{QStringLiteral("account_id"), QStringLiteral("dbid:standin")},
                {QStringLiteral("name"),
                 QJsonObject{{QStringLiteral("given_name"), QStringLiteral("Mira")},
                             {QStringLiteral("surname"), QStringLiteral("Holt")},
                             {QStringLiteral("familiar_name"), QStringLiteral("Mira")},
                             {QStringLiteral("display_name"), QStringLiteral("Mira Holt")}}},
                {QStringLiteral("email"), QStringLiteral("mira@example.org")}});
}

void DropboxStandIn::space(const httplib::Request &request, httplib::Response &response)
{
    if (!bearer(request, response))
        return;
    // Same rule as in account: this call takes no arguments, so it takes no body and no content
    // type.
    if (!request.body.empty() || !header(request, "Content-Type").trimmed().isEmpty()) {
        badRequest(response, QStringLiteral("Error in call: unexpected body or content type"));
        return;
    }
    answerJson(response, 200,
               {{QStringLiteral("used"), 3221225472.0},
                {QStringLiteral("allocation"),
                 QJsonObject{{QStringLiteral(".tag"), QStringLiteral("individual")},
                             {QStringLiteral("allocated"), 2199023255552.0}}}});
}

void DropboxStandIn::upload(const httplib::Request &request, httplib::Response &response)
{
    if (!bearer(request, response))
        return;
    if (header(request, "Content-Type") != QLatin1String("application/octet-stream")) {
        badRequest(response, QStringLiteral("Error in call: bad content type"));
        return;
    }
    const std::string raw = request.get_header_value("Dropbox-API-Arg");
    for (const char c : raw) {
        // HTTP header values carry ASCII only; Dropbox wants the rest as JSON escapes.
        if (uchar(c) >= 0x80 || uchar(c) < 0x20) {
            badRequest(response, QStringLiteral("Error in call: non-ASCII Dropbox-API-Arg"));
            return;
        }
    }
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(raw), &parseError);
    const QJsonObject argument = document.object();
    const QString path = argument.value(QLatin1String("path")).toString();
    // The argument must be a JSON object whose path starts with "/" and has at least one more
    // character, whose mode is "add", and whose autorename and mute fields are booleans.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        !path.startsWith(QLatin1Char('/')) || path.size() < 2 ||
        argument.value(QLatin1String("mode")).toString() != QLatin1String("add") ||
        !argument.value(QLatin1String("autorename")).isBool() ||
        !argument.value(QLatin1String("mute")).isBool()) {
        badRequest(response, QStringLiteral("Error in call: invalid Dropbox-API-Arg"));
        return;
    }
    // The sleep comes before the lock, so other handlers can still run while an upload is delayed.
    if (m_uploadDelayMs > 0)
        QThread::msleep(ulong(m_uploadDelayMs.load()));
    QMutexLocker lock(&m_mutex);
    QString stored = path;
    // Mode "add" with autorename: a taken name gets a number.
    for (int n = 1; m_files.contains(stored.toLower()); ++n) {
        const QFileInfo info(path);
        stored = QStringLiteral("/%1 (%2)%3")
                     .arg(info.completeBaseName())
                     .arg(n)
                     .arg(info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    }
    // The key is lower-case, which path_lower returns, while path_display keeps the case the
    // client sent.
    m_files.insert(stored.toLower(), QByteArray::fromStdString(request.body));
    answerJson(response, 200,
               {{QStringLiteral("name"), stored.mid(1)},
                {QStringLiteral("path_lower"), stored.toLower()},
                {QStringLiteral("path_display"), stored},
                {QStringLiteral("size"), double(request.body.size())}});
}

void DropboxStandIn::share(const httplib::Request &request, httplib::Response &response)
{
    if (!bearer(request, response))
        return;
    if (header(request, "Content-Type") != QLatin1String("application/json")) {
        badRequest(response, QStringLiteral("Error in call: bad content type"));
        return;
    }
    const QJsonObject argument =
        QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    const QString path = argument.value(QLatin1String("path")).toString();
    QMutexLocker lock(&m_mutex);
    // An unknown path gets a 409 with a "path" error tag, and no link is made.
    if (!m_files.contains(path)) {
        answerJson(response, 409,
                   {{QStringLiteral("error"),
                     QJsonObject{{QStringLiteral(".tag"), QStringLiteral("path")}}}});
        return;
    }
    // The link is a fixed prefix, a new serial, and the path without its leading slash,
    // percent-encoded; it is kept for lastSharedLink.
    m_lastLink = QStringLiteral("https://db.example/s/") + serial(++m_serial, "l") +
                 QUrl::toPercentEncoding(path.mid(1));
    answerJson(response, 200,
               {{QStringLiteral("url"), m_lastLink}, {QStringLiteral("path"), path}});
}
