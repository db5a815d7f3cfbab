#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// Stands in for the browser at Dropbox's authorisation page (QDesktopServices::setUrlHandler
// for "https"): asks the page, follows its redirect to the loopback listener and keeps what
// the listener answered. With `wrongStateFirst` it first goes to the listener on another path
// and with a forged state, as another page could.
class StandInBrowser : public QObject
{
    Q_OBJECT

public:
    bool wrongStateFirst = false;
    QList<QUrl> opened;
    // Status and body of each answer of the listener, in order.
    QList<int> listenerStatus;
    QList<QByteArray> listenerBody;

public slots:
    void open(const QUrl &url);

private:
    void visitListener(const QUrl &url, bool thenReal, const QUrl &real);

    QNetworkAccessManager m_manager;
};
