#pragma once

#include <QString>

// The file dialogs the controller and the settings window ask. Tests replace it, since a real
// dialog blocks.
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    // An empty result means the user cancelled.
    virtual QString saveFileName(const QString &title, const QString &start, const QString &filter);
    virtual QString existingDirectory(const QString &title, const QString &start);
    virtual QString openFileName(const QString &title, const QString &start, const QString &filter);
};
