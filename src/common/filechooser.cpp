/*
 * Default choosers that open Qt's blocking file dialogs with no parent window and return their
 * answer unchanged.
 */
#include "common/filechooser.h"

#include <QFileDialog>

QString FileChooser::saveFileName(const QString &title, const QString &start, const QString &filter)
{
    return QFileDialog::getSaveFileName(nullptr, title, start, filter);
}

QString FileChooser::existingDirectory(const QString &title, const QString &start)
{
    // ShowDirsOnly hides files, so only a folder can be picked.
    return QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
}

QString FileChooser::openFileName(const QString &title, const QString &start, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, title, start, filter);
}
