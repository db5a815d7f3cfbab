/*
 * Signs the desktop client in to the service and keeps the account's data in Setting. Browser
 * login opens a social network's page whose OAuth redirect reaches a local ServerListener, and its
 * checkCode signal exchanges the code for a token; password login and registration post a password
 * grant; all of them end in readTokenReply, which stores the token and asks for the user info.
 * Every request goes through manager() and is tagged by track(), so finished() can pass its reply
 * by tag to a reader or to failed(), which logs it with secrets masked.
 */
#include "account/autorization.h"

#include "account/networkaccessmanager.h"
#include "account/networkerrortext.h"
#include "account/networkreadreply.h"
#include "account/serverlistener.h"
#include "account/serviceendpoints.h"
#include "common/apppaths.h"
#include "common/logging.h"
#include "common/tracecategories.h"
#include "settings/setting.h"
#include "statistics/analyticsevent.h"

#include <QAuthenticator>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QXmlStreamReader>

namespace {

// Once a day (86400000 ms) the timer calls updateUserInfo, which does nothing while no token is
// stored.
constexpr int kRefreshMs = 86400000;
// Set on every reply by track(); finished() ignores replies that lack it.
const char kRequestProperty[] = "zeltoRequest";
const char kDefaultClientId[] = "1_win";
const char kDefaultClientSecret[] = "7twt4xqu4gi8pp4wa5uh5udxn9qw5tm0ahd6mm2af6cn6fu4cc";

Setting *settings()
{
    return Setting::instance();
}

// An unset or empty setting falls back to the built-in value, so clearing the setting restores the
// default.
QString settingOr(const char *name, const char *fallback)
{
    const QString value = settings()->getValue(QLatin1String(name)).toString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

bool matchesWhole(const QString &pattern, const QString &text)
{
    const QRegularExpression expression(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z"),
                                        QRegularExpression::CaseInsensitiveOption);
    return expression.match(text).hasMatch();
}

// Each character is drawn separately by the global generator; used for the login state and the
// connection probe.
QString randomText(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += randomAlphabet.at(int(QRandomGenerator::global()->bounded(62)));
    return text;
}

// Invalid JSON or a top-level array gives an empty object, so the callers' value() lookups yield
// empty text or their defaults.
QJsonObject jsonObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

// The text of the first <state> element of an XML reply; empty when there is none.
QString xmlState(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    while (xml.readNextStartElement() || !xml.atEnd()) {
        // Quotation marks are removed, so a state sent as "unknown" in quotes compares equal to
        // unknown.
        if (xml.isStartElement() && xml.name() == QLatin1String("state"))
            return xml.readElementText().remove(QLatin1Char('"'));
        if (xml.hasError())
            break;
    }
    return QString();
}

QHttpPart formPart(const QByteArray &name, const QByteArray &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value);
    return part;
}

// The query values that must never reach the error log.
QString redactedUrl(QUrl url)
{
    // Values of keys named code or password, or containing secret or token, in any case, become
    // ***, appended at the end. Example: "?code=a&code=b&x=1" becomes "x=1&code=***", since the
    // loop walks a copy and a repeated key is removed and added again. The user name and password
    // part of the address is dropped too.
    QUrlQuery query(url);
    const auto items = query.queryItems();
    for (const auto &item : items) {
        const QString key = item.first.toLower();
        if (key == QLatin1String("code") || key.contains(QLatin1String("secret")) ||
            key.contains(QLatin1String("token")) || key == QLatin1String("password")) {
            query.removeAllQueryItems(item.first);
            query.addQueryItem(item.first, QStringLiteral("***"));
        }
    }
    url.setQuery(query);
    url.setUserInfo(QString());
    return url.toString();
}

const char *methodName(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        return "Method: HEAD\n";
    case QNetworkAccessManager::GetOperation:
        return "Method: GET\n";
    case QNetworkAccessManager::PutOperation:
        return "Method: PUT\n";
    case QNetworkAccessManager::PostOperation:
        return "Method: POST\n";
    case QNetworkAccessManager::DeleteOperation:
        return "Method: DELETE\n";
    case QNetworkAccessManager::CustomOperation:
        return "Method: CUSTOM\n";
    default:
        return "";
    }
}

} // namespace

Autorization::Autorization(const ServiceEndpoints *endpoints, QObject *parent)
    : QObject(parent), m_endpoints(endpoints)
{
    qRegisterMetaType<Autorization::StatusAutorization>("Autorization::StatusAutorization");
    m_reader = new NetworkReadReply(this);
    setStatusAutorization(NoneAuth);
    m_refreshTimer.setInterval(kRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &Autorization::updateUserInfo);
    m_refreshTimer.start();
}

Autorization::~Autorization() = default;

bool Autorization::isAuth() const
{
    // Logged in means only that a non-empty token is stored; the token is not checked against the
    // service here.
    return !token().isEmpty();
}

QString Autorization::token() const
{
    return settings()->getValue(QStringLiteral("token")).toString();
}

QString Autorization::clientId()
{
    return settingOr("oauth_client_id", kDefaultClientId);
}

QString Autorization::clientSecret()
{
    return settingOr("oauth_client_secret", kDefaultClientSecret);
}

QString Autorization::name() const
{
    return settings()->getValue(QStringLiteral("username")).toString();
}

QString Autorization::email() const
{
    return settings()->getValue(QStringLiteral("usermail")).toString();
}

void Autorization::setStatusAutorization(StatusAutorization status)
{
    m_status = status;
    emit statusAutorizationChanged(status);
}

void Autorization::resetAutorization()
{
    setStatusAutorization(NoneAuth);
}

void Autorization::updateUserInfo()
{
    if (isAuth())
        getUserInfo();
}

NetworkAccessManager *Autorization::manager()
{
    // Created on first use with one finished connection, so every request sent through manager()
    // reaches finished(); checkInternetAccess uses its own manager, so its probe never does.
    if (!m_manager) {
        m_manager = new NetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &Autorization::finished);
    }
    return m_manager;
}

QNetworkReply *Autorization::track(QNetworkReply *reply, Request request)
{
    reply->setProperty(kRequestProperty, int(request));
    return reply;
}

// --- Browser login ----------------------------------------------------------------------------

void Autorization::listen()
{
    if (m_listener)
        return;
    m_listener = new ServerListener(this);
    connect(m_listener, &ServerListener::checkCode, this, &Autorization::checkCode);
}

// Blocks in a nested event loop until the probe replies; the service must echo the 32 random
// characters exactly, so a reply that succeeds with other content counts as offline.
bool Autorization::checkInternetAccess()
{
    // The probe is a pause, not a step: the login window returns to where the user was.
    const StatusAutorization before = m_status;
    setStatusAutorization(CheckInternetAccess);
    m_probeText = randomText(32);
    QNetworkAccessManager probe;
    QNetworkRequest request(QUrl(m_endpoints->pingUrl() + m_probeText));
    NetworkAccessManager::prepareRequest(request);
    QNetworkReply *reply = probe.get(request);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Other events, user clicks included, run while this loop waits; openSocialLogin's status
    // check keeps them from starting a second probe.
    loop.exec();
    const QByteArray body = reply->readAll();
    const bool online = reply->error() == QNetworkReply::NoError &&
                        QString::fromUtf8(body.constData()) == m_probeText;
    delete reply;
    // A status that was CheckInternetAccess before the probe turns into NoneAuth instead of
    // staying stuck.
    setStatusAutorization(before == CheckInternetAccess ? NoneAuth : before);
    return online;
}

// Opens the browser only after the local listener runs and the probe succeeds; a failed probe
// reports an internet error and opens nothing.
void Autorization::openSocialLogin(const QString &network)
{
    if (m_status == CheckInternetAccess)
        return;
    listen();
    if (!checkInternetAccess()) {
        internetError();
        return;
    }
    // A fresh random state for each attempt goes both to the listener and into the authorization
    // request.
    m_loginState = randomText(32);
    m_listener->setRedirectHost(m_endpoints->hostUrlAuth());
    if (!m_listener->startLogin(m_loginState)) {
        emit errorMessage(tr("Error start socket"), m_listener->lastError());
        return;
    }
    // Kept because checkCode must send the same redirect_uri, built from this port, when it
    // exchanges the code.
    m_listenerPort = m_listener->serverPort();

    // The authorization request carries client_id, response_type=code, the local port as
    // redirect_uri and the state, and travels as continue_uri of the network's connect page.
    const QString host = m_endpoints->authUrl(QString());
    QUrl back(host + QStringLiteral("/oauth2/auth"));
    QUrlQuery backQuery;
    backQuery.addQueryItem(QStringLiteral("client_id"), clientId());
    backQuery.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    backQuery.addQueryItem(QStringLiteral("redirect_uri"),
                           QStringLiteral("http://localhost:%1").arg(m_listenerPort));
    backQuery.addQueryItem(QStringLiteral("state"), m_loginState);
    back.setQuery(backQuery);

    // The return address travels as one query value, encoded exactly once.
    const QUrl login(
        host + QStringLiteral("/connect/") + network + QStringLiteral("?continue_uri=") +
            QString::fromLatin1(QUrl::toPercentEncoding(back.toString(QUrl::FullyEncoded))),
        QUrl::StrictMode);
    // With the inner address encoded twice, its & and = arrive as %26 and %3D and cannot split the
    // outer query; StrictMode parsing does not correct that text.
    QDesktopServices::openUrl(login);
}

void Autorization::openFbUrl()
{
    openSocialLogin(QStringLiteral("facebook"));
}

void Autorization::openVkUrl()
{
    openSocialLogin(QStringLiteral("vkontakte"));
}

void Autorization::openTwitterUrl()
{
    openSocialLogin(QStringLiteral("twitter"));
}

void Autorization::openOdnoklasnikiUrl()
{
    openSocialLogin(QStringLiteral("odnoklassniki"));
}

// Receives the OAuth code from the listener. The status changes without statusAutorizationChanged
// being emitted. The exchange is a GET whose query carries the code and client secret, which
// redactedUrl masks if the reply is logged; the reply ends in readTokenReply.
void Autorization::checkCode(QTcpSocket *, const QString &code)
{
    m_status = CheckToken;
    // Every value percent-encoded: QUrlQuery would leave "+" and "&" as they are.
    const auto item = [](const char *name, const QString &value) {
        // Example: the code "a+b&c" becomes "a%2Bb%26c"; the redirect_uri must match the one the
        // authorization request sent.
        return QLatin1String(name) + QLatin1Char('=') +
               QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    const QStringList items = {
        item("grant_type", QStringLiteral("authorization_code")), item("client_id", clientId()),
        item("code", code), item("client_secret", clientSecret()),
        item("redirect_uri", QStringLiteral("http://localhost:%1").arg(m_listenerPort))};
    const QUrl url(m_endpoints->authUrl(QStringLiteral("/oauth2/token?")) +
                       items.join(QLatin1Char('&')),
                   QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("User-agent", ServiceEndpoints::userAgent().toUtf8());
    NetworkAccessManager::prepareRequest(request);
    track(manager()->get(request), CodeExchangeRequest);
}

// --- Password login and registration ------------------------------------------------------------

void Autorization::checkEmail(const QString &email)
{
    // Checked locally before any request: a failing address gets an authError for the email field
    // and sends nothing.
    if (!matchesWhole(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,99}\\b"), email)) {
        emit authError(QStringLiteral("email"), tr("E-mail is not valid"));
        return;
    }
    // A second check while one is pending is dropped; the reply moves the status on, to
    // CheckRegistration, CheckPassword, NoneAuth or InternetError, which lifts this guard.
    if (m_status == CheckEmail)
        return;
    m_status = CheckEmail;
    const QUrl url(m_endpoints->authUrl(QStringLiteral("/join/email/check.xml?email=")) +
                   QString::fromLatin1(QUrl::toPercentEncoding(email)));
    qCDebug(lcAccount) << "Autorization::checkEmail " << url;
    QNetworkRequest request(url);
    NetworkAccessManager::prepareRequest(request);
    track(manager()->get(request), EmailCheckRequest);
}

void Autorization::checkPassword(const QString &email, const QString &password)
{
    // The status is set before validation, so an empty password still leaves it at CheckPassword.
    m_status = CheckPassword;
    if (password.isEmpty()) {
        emit authError(QStringLiteral("password"), tr("No password"));
        return;
    }
    sendPasswordGrant(email, password, LoginRequest);
}

// Login and registration send the same password grant as multipart form data, with the client id
// and secret as Basic credentials (base64 of "id:secret"); only the tag differs, and finished()
// handles the reply by it.
void Autorization::sendPasswordGrant(const QString &email, const QString &password, Request kind)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(formPart("grant_type", "password"));
    form->append(formPart("username", email.toUtf8()));
    form->append(formPart("password", password.toUtf8()));

    QNetworkRequest request(QUrl(m_endpoints->authUrl(QStringLiteral("/oauth2/token"))));
    request.setRawHeader("Authorization",
                         "Basic " +
                             (clientId() + QLatin1Char(':') + clientSecret()).toUtf8().toBase64());
    NetworkAccessManager::prepareRequest(request);
    // Fixed text with placeholders in place of the e-mail and password, so writeErrorLog never
    // records the real values.
    m_lastRequestDescription = QStringLiteral(
        "form-data; name=\"grant_type\"\npassword\nform-data; name=\"username\"\nusername\n"
        "form-data; name=\"password\"\npassword\n");
    QNetworkReply *reply = track(manager()->post(request, form), kind);
    // Parented to the reply, the form is freed when finished() deletes the reply.
    form->setParent(reply);
}

void Autorization::checkRegistration(const QString &email, const QString &password,
                                     const QString &confirmPass)
{
    // The checks run in order, empty password, empty confirmation, mismatch, and only the first
    // failure is reported; the status is already CheckRegistration either way.
    m_status = CheckRegistration;
    if (password.isEmpty()) {
        emit authError(QStringLiteral("password"), tr("Password is empty"));
        return;
    }
    if (confirmPass.isEmpty()) {
        emit authError(QStringLiteral("confirm"), tr("Confirm password is empty"));
        return;
    }
    if (password != confirmPass) {
        emit authError(QStringLiteral("confirm"), tr("Passwords do not match"));
        return;
    }
    // The same request as a login: the service creates the account for an unknown e-mail.
    sendPasswordGrant(email, password, RegistrationRequest);
}

// --- Account information, feedback, logout ----------------------------------------------------

void Autorization::getUserInfo()
{
    // Asks for the account's profile and quota with a request prepared by getAuthRequest; the
    // reply goes to readUserInfoReply, and a 401 to tokenRefused.
    m_status = GetUserInfo;
    QNetworkRequest request(QUrl(QStringLiteral("https://") + m_endpoints->hostUrl() +
                                 QStringLiteral("/drive/v1/about")));
    NetworkAccessManager::getAuthRequest(request);
    track(manager()->get(request), UserInfoRequest);
}

void Autorization::requestHistoryCode()
{
    // A POST with an empty body; the service's "code" comes back through historyCodeReady, and an
    // empty one as an errorMessage.
    QNetworkRequest request(QUrl(QStringLiteral("https://") + m_endpoints->hostUrl() +
                                 QStringLiteral("/drive/v1/history_code")));
    NetworkAccessManager::getAuthRequest(request);
    track(manager()->post(request, QByteArray()), HistoryCodeRequest);
}

void Autorization::sendFeedback(const QString &email, const QString &data)
{
    m_status = SendFeedBack;
    // isNull, not isEmpty: an empty but non-null e-mail or text passes these checks, and an empty
    // e-mail then fails the pattern.
    if (email.isNull()) {
        emit feedBackResponse(tr("Email not specified"));
        return;
    }
    if (!matchesWhole(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,4}\\b"), email)) {
        emit feedBackResponse(tr("E-mail is not valid"));
        return;
    }
    if (data.isNull()) {
        emit feedBackResponse(tr("Feedback not specified"));
        return;
    }
    qCDebug(lcAccount) << "post data";
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The error log is attached only when it exists and opens; parented to the form, the file
    // lives as long as the form, which is parented to the reply in turn.
    auto *log = new QFile(appErrorLogPath, form);
    if (log->exists() && log->open(QIODevice::ReadOnly)) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       QStringLiteral("application/octet-stream"));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"log\""));
        part.setBodyDevice(log);
        form->append(part);
        qCDebug(lcAccount) << "post data 1";
    }
    form->append(formPart("email", email.toUtf8()));
    qCDebug(lcAccount) << "post data 2";
    form->append(formPart("body", data.toUtf8()));
    qCDebug(lcAccount) << "post data 3";

    QNetworkRequest request(QUrl(m_endpoints->feedbackUrl()));
    NetworkAccessManager::getAuthRequest(request);
    QNetworkReply *reply = track(manager()->post(request, form), FeedbackRequest);
    form->setParent(reply);
}

void Autorization::exit()
{
    new AnalyticsEvent(AnalyticsEvent::CategoryAuth, AnalyticsEvent::ActionSignout, true, QString(),
                       nullptr);
    // Clears the token, the account's name and e-mail and the stored FTP and SFTP details;
    // authChanged(false) is emitted whether or not anyone was logged in.
    for (const char *name :
         {"token", "usermail", "username", "ftp_host", "ftp_port", "ftp_user", "ftp_password",
          "ftp_path", "sftp_host", "sftp_port", "sftp_user", "sftp_password", "sftp_path"})
        settings()->setValue(QLatin1String(name), QStringLiteral("")); // empty text, not NULL
    setStatusAutorization(NoneAuth);
    // The Dropbox account joins the logout once its client exists.
    emit authChanged(false);
}

void Autorization::proxyAuthenticationRequired(const QNetworkProxy &, QAuthenticator *authenticator)
{
    // Credentials come from settings only while useProxy is on; otherwise the authenticator is
    // left as it came.
    if (!settings()->getValue(QStringLiteral("useProxy")).toBool())
        return;
    authenticator->setUser(settings()->getValue(QStringLiteral("proxy_user")).toString());
    authenticator->setPassword(
        settings()->getValue(QStringLiteral("proxy_password"), true).toString());
}

// --- Replies -------------------------------------------------------------------------------------

void Autorization::finished(QNetworkReply *reply)
{
    // deleteLater first, so every return path below frees the reply once control is back in the
    // event loop.
    reply->deleteLater();
    const QVariant tag = reply->property(kRequestProperty);
    if (!tag.isValid())
        return;
    const auto request = Request(tag.toInt());
    // A reply aborted by its time-out is closed already.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();

    // Feedback is handled before the error check: its reply is always logged, success included,
    // and always answered through feedBackResponse.
    if (request == FeedbackRequest) {
        writeErrorLog(reply, body);
        emit feedBackResponse(reply->error() == QNetworkReply::NoError
                                  ? tr("Your review posted!")
                                  : networkErrorText(reply->error()));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        failed(request, reply, body);
        return;
    }

    switch (request) {
    case EmailCheckRequest: {
        // Example: <state>"unknown"</state> gives unknown and leads to CheckRegistration; any
        // other non-empty state leads to CheckPassword, and no state counts as a connection
        // problem.
        const QString state = xmlState(body);
        if (state.isEmpty()) {
            internetError();
            return;
        }
        setStatusAutorization(state == QLatin1String("unknown") ? CheckRegistration
                                                                : CheckPassword);
        break;
    }
    case LoginRequest:
    case RegistrationRequest:
    case CodeExchangeRequest:
        readTokenReply(request, body);
        break;
    case UserInfoRequest:
        readUserInfoReply(body);
        break;
    case FeedbackRequest:
        break;
    case HistoryCodeRequest: {
        const QString code = jsonObject(body).value(QLatin1String("code")).toString();
        if (code.isEmpty())
            emit errorMessage(tr("History"), tr("The service did not open the history."));
        else
            emit historyCodeReady(code);
        break;
    }
    }
}

void Autorization::readTokenReply(Request request, const QByteArray &body)
{
    // A successful reply without access_token is treated as a connection failure and stores
    // nothing.
    const QString token = jsonObject(body).value(QLatin1String("access_token")).toString();
    if (token.isEmpty()) {
        qCDebug(lcAccount) << "a token reply without a token";
        internetError();
        return;
    }
    settings()->setValue(QStringLiteral("token"), token);
    // Registration emits only registrationFinished here; code exchange also emits
    // authChanged(true) at once, while a password login gets it from readUserInfoReply. Each then
    // fetches the user info.
    if (request == RegistrationRequest) {
        emit registrationFinished();
    } else {
        if (request == CodeExchangeRequest)
            emit authChanged(true);
        emit authFinished();
    }
    getUserInfo();
}

void Autorization::readUserInfoReply(const QByteArray &body)
{
    // Missing values read as 0 for the numbers and as empty text for the rest. authChanged(true)
    // and authFinished follow every user info reply, the daily refresh's included.
    const QMap<QString, QString> info = m_reader->readUserInfo(body);
    settings()->setValue(QStringLiteral("quota"), info.value("quotaBytesTotal").toULongLong());
    settings()->setValue(QStringLiteral("usage"), info.value("quotaBytesUsed").toULongLong());
    settings()->setValue(QStringLiteral("max_post_size"),
                         info.value("maxUploadSizes").toULongLong());
    settings()->setValue(QStringLiteral("username"), info.value("displayName"));
    settings()->setValue(QStringLiteral("usermail"), info.value("emailAddress"));
    settings()->setValue(QStringLiteral("useravatar"), info.value("picture"));
    emit nameChanged(info.value("displayName"));
    emit emailChanged(info.value("emailAddress"));
    emit authChanged(true);
    emit authFinished();
}

void Autorization::internetError()
{
    setStatusAutorization(InternetError);
    emit authError(QStringLiteral("internet"), tr("Internet connect not found"));
}

void Autorization::failed(Request request, QNetworkReply *reply, const QByteArray &body)
{
    writeErrorLog(reply, body);
    // The checks below run in order and the first that applies wins; anything they do not claim
    // ends in internetError.
    const QString error = jsonObject(body).value(QLatin1String("error")).toString();
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (request == RegistrationRequest && error == QLatin1String("weak_password")) {
        // The service names its minimum; 8 is what ours asks when it does not.
        const int minimum = jsonObject(body).value(QLatin1String("min_length")).toInt(8);
        emit authError(QStringLiteral("password"),
                       tr("The password must have at least %1 characters.").arg(minimum));
        return;
    }
    if ((request == LoginRequest || request == RegistrationRequest) &&
        error == QLatin1String("invalid_grant")) {
        emit authError(QStringLiteral("password"), tr("Wrong password"));
        return;
    }
    if (request == EmailCheckRequest && httpStatus == 400) {
        // The service judged the address: let the user correct it.
        m_status = NoneAuth;
        emit authError(QStringLiteral("email"), tr("E-mail is not valid"));
        return;
    }
    // A token the service no longer accepts ends the session: the user logs in again from
    // the start, which is no connection problem.
    if ((request == UserInfoRequest || request == HistoryCodeRequest) && httpStatus == 401) {
        tokenRefused();
        return;
    }
    if (request == HistoryCodeRequest) {
        // The login window has nothing to do with this: just say it did not work.
        emit errorMessage(
            tr("History"),
            tr("The history could not be opened: %1").arg(networkErrorText(reply->error())));
        return;
    }
    // A failed login or e-mail check also drops any stored token; authChanged(false) goes out only
    // if there was one.
    if (request == LoginRequest || request == EmailCheckRequest) {
        const bool wasAuth = isAuth();
        settings()->setValue(QStringLiteral("token"), QString());
        if (wasAuth)
            emit authChanged(false);
    }
    internetError();
}

void Autorization::tokenRefused()
{
    // Unlike exit, only the token is cleared; the name, e-mail and other account settings stay.
    const bool wasAuth = isAuth();
    settings()->setValue(QStringLiteral("token"), QStringLiteral(""));
    setStatusAutorization(NoneAuth);
    if (wasAuth)
        emit authChanged(false);
}

void Autorization::writeErrorLog(QNetworkReply *reply, const QByteArray &body) const
{
    QString text = QStringLiteral("------------ Autorization ERROR ------------\n"
                                  "************ ERROR INFO ************\n");
    text += QStringLiteral("Error id:") + QString::number(reply->error()) + QLatin1Char('\n');
    // Qt's own text repeats the address, whose query may carry a secret.
    // A refusal by the service (a wrong password is a 400 with "invalid_grant") is logged as
    // the server's answer, not as a network failure.
    const QVariant httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    text += QStringLiteral("Error string:");
    // A reply with an HTTP status logs that status and its reason phrase; one without, such as a
    // failed connection, logs networkErrorText.
    if (httpStatus.isValid())
        text += QStringLiteral("server replied: %1 %2")
                    .arg(httpStatus.toInt())
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    else
        text += networkErrorText(reply->error());
    text += QStringLiteral("\n************ ********** ************");
    text += QStringLiteral("\n************ HEADER INFO ************\n");
    text += QLatin1String(methodName(reply->operation()));
    text += QStringLiteral("Url: ") + redactedUrl(reply->url()) + QLatin1Char('\n');
    const QNetworkRequest request = reply->request();
    for (const QByteArray &name : request.rawHeaderList()) {
        // Authorization and Cookie values, in any case, are masked; the URL above went through
        // redactedUrl.
        const bool secret = name.compare("Authorization", Qt::CaseInsensitive) == 0 ||
                            name.compare("Cookie", Qt::CaseInsensitive) == 0;
        text += QString::fromLatin1(name) + QStringLiteral(": ") +
                (secret ? QStringLiteral("***") : QString::fromUtf8(request.rawHeader(name))) +
                QLatin1Char('\n');
    }
    // sendPasswordGrant is the only method in this file that sets this text, so each log repeats
    // the last password grant's description, whatever request failed.
    text += m_lastRequestDescription;
    text += QStringLiteral("************ ********** ************\n");
    // A null body, from a reply closed by its time-out, leaves out the data section.
    if (!body.isNull()) {
        // A token reply that failed half-way must not leave its token in the log.
        QByteArray shown = body;
        const QJsonObject object = jsonObject(body);
        // Any JSON object holding access_token is replaced whole, so that reply's other fields are
        // not logged either.
        if (object.contains(QLatin1String("access_token")))
            shown = "{\"access_token\":\"***\"}";
        text += QStringLiteral("************ DATA INFO ************\n") + QString::fromUtf8(shown) +
                QLatin1Char('\n');
    }
    text += QStringLiteral("************ ********** ************\n");
    text += QStringLiteral("------------ ------------ ------------\n");
    Logging::instance()->writeMessage(text);
}
