#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The application controller: owns the long-lived objects and turns requests from the tray,
// the hotkeys, the command line and the scenes into captures and uploads.
class Core : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString emptyString READ emptyString NOTIFY languageChanged)

public:
    static Core *instance();

    QString emptyString() const { return QString(); }

    QString hostUrlAuth() const { return m_hostUrlAuth; }
    QString hostUrl() const { return m_hostUrl; }
    void setHostUrlAuth(const QString &host);
    void setHostUrl(const QString &host);

    Q_INVOKABLE QString appVersion() const;

signals:
    void languageChanged();

public slots:
    void fragmentScreen();
    void fullScreen();
    void quickScreen();
    void screen(bool fullscreen, bool quick);

    void uploadData(const QStringList &files);
    void uploadDataZip(const QStringList &files);
    void openAudioImage(const QString &path);

    bool checkAutorization();
    void updateHook();
    void unhookKeyboard();

    // A second launch without arguments.
    void runningAgain();

private:
    Core();

    void reportDatabaseError();

    static Core *m_instance;

    QString m_hostUrlAuth;
    QString m_hostUrl;
};
