#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class NetworkAccessManager;
class NetworkReadReply;
class QAuthenticator;
class QNetworkProxy;
class QNetworkReply;
class QTcpSocket;
class ServerListener;
class ServiceEndpoints;

// The user's service account: e-mail check, password login, registration, browser login,
// account information, feedback and logout. The token lives in the "token" setting.
class Autorization : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool auth READ isAuth NOTIFY authChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(StatusAutorization statusAutorization READ statusAutorization NOTIFY
                   statusAutorizationChanged)

public:
    enum StatusAutorization {
        CheckEmail,
        CheckPassword,
        CheckRegistration,
        GetUserInfo,
        InternetError,
        SendFeedBack,
        CheckToken,
        CheckInternetAccess,
        NoneAuth
    };
    Q_ENUM(StatusAutorization)

    // What a reply answers: each reply is read by the request that produced it.
    enum Request {
        EmailCheckRequest,
        LoginRequest,
        RegistrationRequest,
        UserInfoRequest,
        CodeExchangeRequest,
        FeedbackRequest,
        HistoryCodeRequest
    };
    Q_ENUM(Request)

    // The endpoints belong to the caller and outlive the account.
    explicit Autorization(const ServiceEndpoints *endpoints, QObject *parent = nullptr);
    ~Autorization() override;

    Q_INVOKABLE bool isAuth() const;
    Q_INVOKABLE QString token() const;
    Q_INVOKABLE static QString clientId();
    Q_INVOKABLE static QString clientSecret();
    Q_INVOKABLE bool checkInternetAccess();
    Q_INVOKABLE void openFbUrl();
    Q_INVOKABLE void openVkUrl();
    Q_INVOKABLE void openTwitterUrl();
    Q_INVOKABLE void openOdnoklasnikiUrl();
    Q_INVOKABLE void resetAutorization();
    // The service refused the stored token (an upload or a request answered 401): the session
    // ends and the user logs in again from the start.
    void tokenRefused();
    Q_INVOKABLE void checkEmail(const QString &email);
    Q_INVOKABLE void checkPassword(const QString &email, const QString &password);
    Q_INVOKABLE void checkRegistration(const QString &email, const QString &password,
                                       const QString &confirmPass);

    QString name() const;
    QString email() const;
    StatusAutorization statusAutorization() const { return m_status; }
    void setStatusAutorization(StatusAutorization status);

    // Prepares the browser-login listener; it listens only while such a login is pending.
    void listen();
    ServerListener *listener() const { return m_listener; }
    int listenerPort() const { return m_listenerPort; }

    // Tests: the browser-login address opened last and its state value.
    QString loginState() const { return m_loginState; }

signals:
    void authFinished();
    void registrationFinished();
    void authChanged(bool auth);
    void nameChanged(QString name);
    void emailChanged(QString email);
    void statusAutorizationChanged(Autorization::StatusAutorization status);
    void authError(QString key, QString value);
    void feedBackResponse(QString data);
    // Something the user must be told in a message box (the controller shows it).
    void errorMessage(QString title, QString text);
    // A one-time code for opening the upload history in the browser (valid briefly, once).
    void historyCodeReady(QString code);

public slots:
    void getUserInfo();
    // Asks the service for a history code; the answer is historyCodeReady(), a refused token
    // ends the session (authChanged(false)), anything else is an errorMessage().
    void requestHistoryCode();
    void exit();
    void sendFeedback(const QString &email, const QString &data);

private slots:
    void finished(QNetworkReply *reply);
    void checkCode(QTcpSocket *client, const QString &code);
    void proxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    void updateUserInfo();

private:
    NetworkAccessManager *manager();
    QNetworkReply *track(QNetworkReply *reply, Request request);
    void openSocialLogin(const QString &network);
    void sendPasswordGrant(const QString &email, const QString &password, Request kind);
    void readTokenReply(Request request, const QByteArray &body);
    void readUserInfoReply(const QByteArray &body);
    void failed(Request request, QNetworkReply *reply, const QByteArray &body);
    void writeErrorLog(QNetworkReply *reply, const QByteArray &body) const;
    void internetError();

    const ServiceEndpoints *m_endpoints;
    ServerListener *m_listener = nullptr;
    NetworkReadReply *m_reader = nullptr;
    NetworkAccessManager *m_manager = nullptr;
    QString m_probeText;
    int m_listenerPort = 0;
    StatusAutorization m_status = NoneAuth;
    QTimer m_refreshTimer;
    QString m_lastRequestDescription;
    QString m_loginState;
};
