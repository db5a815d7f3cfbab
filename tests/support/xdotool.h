#pragma once

#include <QProcess>
#include <QStringList>
#include <QtTest>

// Real pointer and key events through the X server, with a moment for them to arrive.
inline void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
    QTest::qWait(80);
}
