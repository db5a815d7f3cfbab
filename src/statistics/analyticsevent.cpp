/*
 * Builds and posts single analytics hits. A process-wide collector, set through setCollector(),
 * supplies the address, tracking id and client id that each event reads when it sends. sendEvent()
 * turns the category and action into their texts and posts a form body with the shared TLS
 * configuration. finished() then traces the reply and deletes both the reply and the event. When
 * the address is empty or not https, the event deletes itself without making a request.
 */
#include "statistics/analyticsevent.h"

#include "common/tlstrust.h"
#include "common/tracecategories.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <utility>

AnalyticsEvent::AnalyticsEvent(QObject *parent) : QObject(parent) {}

// With is_sendEvent true the hit goes out from the constructor, so setCollector() must already
// have run; the event then schedules its own deletion.
AnalyticsEvent::AnalyticsEvent(AnalyticsEventCategory category, AnalyticsEventAction action,
                               bool is_sendEvent, QString label, QObject *parent)
    : QObject(parent), m_category(category), m_action(action), m_label(std::move(label))
{
    if (is_sendEvent)
        sendEvent();
}

// Values outside the enum, which plain integers can produce, fall through the switch to
// "undefined".
QString AnalyticsEvent::categoryText(AnalyticsEventCategory category)
{
    switch (category) {
    case CategorySize:
        return QStringLiteral("size");
    case CategoryColor:
        return QStringLiteral("color");
    case CategoryCapture:
        return QStringLiteral("capture");
    case CategoryAuth:
        return QStringLiteral("auth");
    case CategoryApp:
        return QStringLiteral("app");
    case CategoryTool:
        return QStringLiteral("tool");
    }
    return QStringLiteral("undefined");
}

// The texts follow the values, not the names: 3 goes out as "auth" and 4 as "signout", the
// texts the collected reports are counted under.
QString AnalyticsEvent::actionText(AnalyticsEventAction action)
{
    switch (action) {
    case ActionChange:
        return QStringLiteral("change");
    case ActionClick:
        return QStringLiteral("click");
    case ActionHotkey:
        return QStringLiteral("hotkey");
    case ActionSignout:
        return QStringLiteral("auth");
    case ActionExit:
        return QStringLiteral("signout");
    case ActionUse:
        return QStringLiteral("use");
    }
    return QStringLiteral("undefined");
}

namespace {

struct Collector
{
    QString address;
    QString trackingId;
    QString clientId;
};

// A function-local static built on first use; before setCollector() runs, its fields are empty and
// events do not send.
Collector &collector()
{
    static Collector value;
    return value;
}

} // namespace

void AnalyticsEvent::setCollector(const QString &address, const QString &trackingId,
                                  const QString &clientId)
{
    collector() = {address, trackingId, clientId};
}

void AnalyticsEvent::sendEvent()
{
    qCDebug(lcStatistics) << "void AnalyticsEvent::sendEvent()";
    const QString address = collector().address;
    const QUrl url(address);
    // An empty address is how sending is switched off.
    if (address.isEmpty()) {
        qCDebug(lcStatistics) << "analytics sending is off: no collection address";
        deleteLater();
        return;
    }
    // Hits travel only encrypted and to a checked peer.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qCWarning(lcStatistics) << "analytics sending is off: not an https address" << address;
        deleteLater();
        return;
    }

    // The collector takes the values as they are, so nothing is percent-encoded.
    QString body = QStringLiteral("v=1&tid=%1&cid=%2&t=event&ec=%3&ea=%4&an=Zelto")
                       .arg(collector().trackingId, collector().clientId, categoryText(m_category),
                            actionText(m_action));
    // Example: CategoryColor, ActionClick and the label "red" give a body ending in
    // "&ec=color&ea=click&an=Zelto&el=red".
    if (!m_label.isEmpty())
        body += QStringLiteral("&el=") + m_label;
    qCDebug(lcStatistics) << body;

    // The manager is a child of the event, so it goes away when finished() deletes the event; each
    // event uses its own manager for its single request.
    auto *manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &AnalyticsEvent::finished);
    QNetworkRequest request(url);
    request.setSslConfiguration(TlsTrust::sslConfiguration());
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    manager->post(request, body.toUtf8());
}

// Runs on success and on error alike: an error is only traced, and the event deletes itself after
// its one request.
void AnalyticsEvent::finished(QNetworkReply *reply)
{
    qCDebug(lcStatistics) << "void AnalyticsEvent::finished(QNetworkReply *)";
    if (reply->error() != QNetworkReply::NoError)
        qCDebug(lcStatistics) << reply->errorString();
    qCDebug(lcStatistics) << reply->readAll();
    reply->deleteLater();
    deleteLater();
}
