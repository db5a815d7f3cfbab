#pragma once

#include <QBuffer>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QXmlStreamReader>

// Reader of the service's replies: the XML documents (server, update, history, account) and
// the two JSON objects (upload init, account information).
class NetworkReadReply : public QObject
{
    Q_OBJECT

public:
    explicit NetworkReadReply(QObject *parent = nullptr);

    // Parses exactly `data`; emits readReady() once at the end, whatever the input.
    void readReply(const QByteArray &data);
    static QMap<QString, QString> readInit(const QByteArray &data);
    static QMap<QString, QString> readUserInfo(const QByteArray &data);

signals:
    void readReady();
    void updateVersionReady(QString version, bool critical, bool license, QString link,
                            QString md5);
    void historyLinkReady(QList<QString> links);

private:
    // Each reader walks tokens until an end element of any name or the end of the stream.
    bool nextUntilEnd();
    void readServer();
    void readUpdate();
    void readHistory();
    void readResponse();
    void readUser();

    QXmlStreamReader m_xml;
    QBuffer m_buffer;
    QStringList m_history;
};
