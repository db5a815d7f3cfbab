#pragma once

#include <QObject>
#include <QString>

class QNetworkReply;

// One anonymous usage event: posts a single hit to the collection address and deletes itself
// once the answer, whatever it is, has been traced. Nothing is queued or retried.
class AnalyticsEvent : public QObject
{
    Q_OBJECT

public:
    // Fixed underlying types: the scenes pass plain integers, which may lie outside the lists.
    enum AnalyticsEventCategory : int {
        CategorySize,
        CategoryColor,
        CategoryCapture,
        CategoryAuth,
        CategoryApp,
        CategoryTool
    };
    Q_ENUM(AnalyticsEventCategory)

    enum AnalyticsEventAction : int {
        ActionChange,
        ActionClick,
        ActionHotkey,
        ActionSignout,
        ActionExit,
        ActionUse
    };
    Q_ENUM(AnalyticsEventAction)

    explicit AnalyticsEvent(QObject *parent = nullptr);
    AnalyticsEvent(AnalyticsEventCategory category, AnalyticsEventAction action, bool is_sendEvent,
                   QString label = QString(), QObject *parent = nullptr);

    // Where hits go and who sends them ("analytics_url", "analytics_tid" and the client id);
    // the controller keeps this in step with the settings.
    static void setCollector(const QString &address, const QString &trackingId,
                             const QString &clientId);

    // Posts the hit; with no collection address set it only schedules the event's deletion.
    void sendEvent();

public slots:
    void finished(QNetworkReply *reply);

private:
    static QString categoryText(AnalyticsEventCategory category);
    static QString actionText(AnalyticsEventAction action);

    AnalyticsEventCategory m_category = CategorySize;
    AnalyticsEventAction m_action = ActionChange;
    QString m_label;
};
