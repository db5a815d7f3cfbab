#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QStringList>

class CaptureHost;

// Stands in for the controller of an editor window: it is the scenes' "core", answers the
// window's requests the way the controller does (render the selection, close the window)
// and records them.
class CaptureReceiver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString emptyString READ emptyString CONSTANT)

public:
    QString emptyString() const { return QString(); }
    Q_INVOKABLE QColor getColorFromX(int x) const;
    Q_INVOKABLE bool is_mac() const { return false; }

    void attach(CaptureHost *host);

    // "accept", "save", "copy", "share N" and "usage C/A/label", in order.
    QStringList requests;
    // The selection as it was rendered when the last request arrived.
    QImage rendered;
};
