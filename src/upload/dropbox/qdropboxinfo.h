/*
 * Keeps a Dropbox account's names, e-mail and space figures as read-only properties, each with a
 * changed signal, filled from the API's answers.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QDropboxAuth;
class QNetworkAccessManager;
class QNetworkReply;

// The account's name, e-mail and space, asked of Dropbox's API host: the account request,
// then the space request.
class QDropboxInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString giveName READ giveName NOTIFY giveNameChanged)
    Q_PROPERTY(QString surname READ surname NOTIFY surnameChanged)
    Q_PROPERTY(QString familiarName READ familiarName NOTIFY familiarNameChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(qulonglong used READ used NOTIFY usedChanged)
    Q_PROPERTY(qulonglong allocated READ allocated NOTIFY allocatedChanged)

public:
    explicit QDropboxInfo(QDropboxAuth *auth, QObject *parent = nullptr);

    // Asks for the account, then for the space once the account answer has succeeded.
    void updateInfo();
    // Asks for the space only.
    void updateSpace();

    QString giveName() const { return m_giveName; }
    QString surname() const { return m_surname; }
    QString familiarName() const { return m_familiarName; }
    QString displayName() const { return m_displayName; }
    QString email() const { return m_email; }
    qulonglong used() const { return m_used; }
    qulonglong allocated() const { return m_allocated; }

signals:
    void error(QString error);
    void infoUpdated();
    void spaceUpdated();
    void giveNameChanged(QString value);
    void surnameChanged(QString value);
    void familiarNameChanged(QString value);
    void displayNameChanged(QString value);
    void emailChanged(QString value);
    void usedChanged(qulonglong value);
    void allocatedChanged(qulonglong value);

private slots:
    void managerFinished(QNetworkReply *reply);

private:
    // path must stay valid until the request is sent, because the token wait keeps the pointer.
    // retried is true only for the repeat after a renewal.
    void post(const char *path, bool retried = false);

    // Guarded pointer: it becomes null if the auth object is destroyed, and post() then emits
    // error() instead of sending.
    QPointer<QDropboxAuth> m_auth;
    // Built on the first request and parented to this object.
    QPointer<QNetworkAccessManager> m_manager;
    QString m_giveName;
    QString m_surname;
    QString m_familiarName;
    QString m_displayName;
    QString m_email;
    // Both stay 0 until a space answer arrives, and a field missing from a later answer sets its
    // value back to 0.
    qulonglong m_used = 0;
    qulonglong m_allocated = 0;
};
