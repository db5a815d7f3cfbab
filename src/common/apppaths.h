#pragma once

#include <QString>

// Folders and files of the application data folder. Every path is built once per process
// from $XDG_DATA_HOME (or ~/.local/share) and every folder path ends with "/".
extern const QString appDataPath;
extern const QString appTmpPath;
extern const QString appAudioPath;
extern const QString appUpdatePath;
extern const QString appErrorLogPath;

// Creates `folder` (and its parents) when missing and leaves it to the owner alone (0700),
// also when an earlier version made it readable by everyone. False when it cannot.
bool makeOwnerOnlyFolder(const QString &folder);

// Source alphabet of random identifiers.
extern const QString randomAlphabet;

extern const char *const defaultMainFontColor;
extern const char *const defaultMainFontFamily;
