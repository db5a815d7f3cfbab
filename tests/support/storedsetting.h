#pragma once

#include <QString>

// The text the settings file holds for a key, read through a connection of the test's own
// once the store's pending writes are done; empty when there is no row.
QString storedSettingText(const QString &name);
// True when the row exists and holds the empty text (not NULL).
bool storedSettingIsEmptyText(const QString &name);
