#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the browser (QDesktopServices::setUrlHandler): records the addresses opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};
