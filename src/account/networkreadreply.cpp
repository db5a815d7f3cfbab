/*
 * Reads the service's replies. readReply walks one XML document with a QXmlStreamReader over an
 * internal QBuffer and sends <server> to readServer (its <update> and <getHistory> children) and
 * <response> to readResponse and readUser. Session attributes go to the Session singleton, and
 * account and disk values go into the Setting singleton. Update and history results leave through
 * signals, followed by readReady at the end. The two static JSON readers share none of this state:
 * they return string maps in which missing or mistyped fields are empty strings.
 */
#include "account/networkreadreply.h"

#include "account/session.h"
#include "common/tracecategories.h"
#include "settings/setting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// True unless the value is empty, "0" or any case of "false", so "1", "yes" and "TRUE" all read as
// true.
bool flag(const QStringRef &value)
{
    return !(value.isEmpty() || value == QLatin1String("0") ||
             value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

// Invalid JSON, an array or empty data all give an empty object, so every later lookup reads as an
// empty string instead of failing.
QJsonObject parseObject(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    return document.isObject() ? document.object() : QJsonObject();
}

// Counts may come as numbers or strings; anything else reads as empty.
QString numberOrString(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // A number beyond what a count can hold (or not finite) reads as empty, like any other
    // unreadable value; converting it would be undefined.
    const double number = value.toDouble();
    // Example: 1500000000 gives "1500000000", 2.5 truncates to "2", and 1e19 or an infinity gives
    // empty. A bool or null is not a double and also gives empty.
    if (value.isDouble() && std::isfinite(number) && std::abs(number) < 9.0e18)
        return QString::number(qint64(number));
    return QString();
}

} // namespace

NetworkReadReply::NetworkReadReply(QObject *parent) : QObject(parent) {}

// Returns false at the end of the stream, after an error (atEnd is also true then), or on any end
// element. Nested readers consume their children whole, through readElementText or a deeper loop,
// so the end element that stops a loop is its own element's closing tag.
bool NetworkReadReply::nextUntilEnd()
{
    if (m_xml.atEnd())
        return false;
    // The token just read is checked too, so the final EndDocument or an Invalid token stops the
    // loop without being handled.
    return m_xml.readNext() != QXmlStreamReader::EndElement && !m_xml.atEnd();
}

void NetworkReadReply::readReply(const QByteArray &data)
{
    // QBuffer::setData does nothing while the buffer is open, so without this close a second call
    // would parse the previous reply again.
    m_buffer.close();
    m_buffer.setData(data);
    m_buffer.open(QIODevice::ReadOnly);
    // Setting the device resets the reader, so no error or position carries over from the previous
    // document.
    m_xml.setDevice(&m_buffer);

    while (nextUntilEnd()) {
        if (!m_xml.isStartElement())
            continue;
        if (m_xml.name() == QLatin1String("server")) {
            // Both attributes are read while the reader is still on <server>, before readServer
            // moves past it. An absent attribute stores an empty string.
            Session::instance()->setVersion(m_xml.attributes().value("version").toString());
            Session::instance()->setSessionId(m_xml.attributes().value("session").toString());
            readServer();
        } else if (m_xml.name() == QLatin1String("response")) {
            readResponse();
        }
    }
    // A malformed document is only logged. readReady is still emitted, with whatever was read
    // before the error.
    if (m_xml.hasError())
        qCDebug(lcAccount) << "XML reply:" << m_xml.errorString();
    m_xml.clear();
    m_buffer.close();
    emit readReady();
}

void NetworkReadReply::readServer()
{
    while (nextUntilEnd()) {
        if (!m_xml.isStartElement())
            continue;
        if (m_xml.name() == QLatin1String("update")) {
            readUpdate();
        } else if (m_xml.name() == QLatin1String("getHistory")) {
            // The list is a member, so it is emptied here to hold only the URLs of this
            // <getHistory>.
            m_history.clear();
            readHistory();
        }
    }
}

void NetworkReadReply::readUpdate()
{
    // toInt gives 0 for a non-numeric or absent attribute, so only a numeric non-zero error drops
    // the offer.
    if (m_xml.attributes().value("error").toInt() != 0)
        return;
    QString version, link, md5;
    bool critical = false, license = false;
    while (nextUntilEnd()) {
        if (!m_xml.isStartElement())
            continue;
        if (m_xml.name() == QLatin1String("version")) {
            // Attributes must be read before readElementText, which moves the reader past the
            // start element and consumes </version>.
            critical = flag(m_xml.attributes().value("critical"));
            license = flag(m_xml.attributes().value("license"));
            version = m_xml.readElementText();
        } else if (m_xml.name() == QLatin1String("link")) {
            link = m_xml.readElementText();
        } else if (m_xml.name() == QLatin1String("md5")) {
            md5 = m_xml.readElementText();
        }
    }
    // A document cut short is not an update offer.
    if (!m_xml.hasError())
        emit updateVersionReady(version, critical, license, link, md5);
}

void NetworkReadReply::readHistory()
{
    while (nextUntilEnd()) {
        // readElementText consumes each </url>, so the loop ends only on </getHistory>.
        if (m_xml.isStartElement() && m_xml.name() == QLatin1String("url"))
            m_history << m_xml.readElementText();
    }
    if (!m_xml.hasError())
        emit historyLinkReady(m_history);
}

void NetworkReadReply::readResponse()
{
    Setting *settings = Setting::instance();
    while (nextUntilEnd()) {
        if (!m_xml.isStartElement())
            continue;
        if (m_xml.name() == QLatin1String("user")) {
            readUser();
        } else if (m_xml.name() == QLatin1String("disk")) {
            // Each disk attribute is copied as text into the setting of the same name. An absent
            // attribute writes an empty string.
            for (const char *name : {"quota", "usage", "max_post_size"})
                settings->setValue(QLatin1String(name),
                                   m_xml.attributes().value(QLatin1String(name)).toString());
        } else {
            qCDebug(lcAccount) << "unknown name " << m_xml.name();
        }
    }
}

void NetworkReadReply::readUser()
{
    Setting *settings = Setting::instance();
    while (nextUntilEnd()) {
        if (!m_xml.isStartElement())
            continue;
        if (m_xml.name() == QLatin1String("name"))
            settings->setValue(QStringLiteral("username"), m_xml.readElementText());
        else if (m_xml.name() == QLatin1String("email"))
            settings->setValue(QStringLiteral("usermail"), m_xml.readElementText());
        else if (m_xml.name() == QLatin1String("avatar"))
            settings->setValue(QStringLiteral("useravatar"), m_xml.readElementText());
    }
}

QMap<QString, QString> NetworkReadReply::readInit(const QByteArray &data)
{
    const QJsonObject object = parseObject(data);
    QMap<QString, QString> result;
    // An absent key or a non-string value gives an empty string in the map.
    for (const char *key : {"alternateLink", "selfLink", "id"})
        result.insert(QLatin1String(key), object.value(QLatin1String(key)).toString());
    qCDebug(lcAccount) << result.value("alternateLink") << result.value("selfLink")
                       << result.value("id");
    return result;
}

QMap<QString, QString> NetworkReadReply::readUserInfo(const QByteArray &data)
{
    const QJsonObject object = parseObject(data);
    // Without a "user" object, every user field below reads as empty.
    const QJsonObject user = object.value(QLatin1String("user")).toObject();
    QMap<QString, QString> result;
    result.insert(QStringLiteral("quotaBytesTotal"),
                  numberOrString(object.value("quotaBytesTotal")));
    result.insert(QStringLiteral("quotaBytesUsed"), numberOrString(object.value("quotaBytesUsed")));
    // Only the first array entry's "size" counts, and only as a JSON string. A numeric size reads
    // as empty, as toString does for any non-string value.
    result.insert(
        QStringLiteral("maxUploadSizes"),
        object.value("maxUploadSizes").toArray().at(0).toObject().value("size").toString());
    result.insert(QStringLiteral("displayName"), user.value("displayName").toString());
    result.insert(QStringLiteral("emailAddress"), user.value("emailAddress").toString());
    // A JSON boolean here gives an empty string, because toString converts only strings.
    result.insert(QStringLiteral("isAuthenticatedUser"),
                  user.value("isAuthenticatedUser").toString());
    result.insert(QStringLiteral("picture"),
                  user.value("picture").toObject().value("url").toString());
    return result;
}
