#pragma once

#include <QCoreApplication>
#include <QString>

// The Help window's text: where to find news and support, the global hotkeys as they are
// set now, and the keys of the capture window.
class HelpText
{
    Q_DECLARE_TR_FUNCTIONS(HelpText)

public:
    // Hotkeys in the stored form ("⇧ + ⌘ + 6"); an empty one is shown as not set.
    static QString html(const QString &fragmentKey, const QString &fullKey,
                        const QString &quickKey);
    // html() for the hotkeys as they are stored now.
    static QString htmlForStoredKeys();
    // The Help box with the text for the stored hotkeys; it can bring the capture tips back.
    static void show();
};
