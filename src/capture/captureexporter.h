#pragma once

#include <QPixmap>
#include <QString>

class QClipboard;

// Turns a finished capture into files and clipboard contents: the image format and quality
// chosen in the settings, the title sent with an upload, the file in the temporary folder
// that an upload reads, and the copies kept in the user's save folder.
class CaptureExporter
{
public:
    // How a capture is encoded, by the "qualityImage" setting.
    struct ImageFormat
    {
        const char *format; // "JPEG" or "PNG"
        QString extension;  // ".jpg" or ".png"
        int quality;        // -1 for the format's default
    };

    explicit CaptureExporter(QClipboard *clipboard);

    static ImageFormat imageFormat();
    // The format a file name asks for by its extension (.png, .jpg, .jpeg, any case); a name
    // without one of those gets the stored format.
    static ImageFormat formatForName(const QString &path);
    // The name with the stored format's extension added unless it already names a format.
    static QString withImageExtension(const QString &path);
    // The title sent with an upload: a millisecond time stamp, or empty when the
    // "showActiveWindow" setting is off.
    static QString captureTitle();
    // Where the save dialog opens: the stored folder, else the desktop, the pictures folder
    // or home, whichever exists first (never the program's working folder).
    static QString saveDialogFolder(const QString &stored);
    // Empties the temporary folders at start, but keeps the captures that never reached the
    // service: they stay until the user has them back.
    static void clearTemporaryFolders();

    // Encodes the image in the stored format, or in `format`; false (and traced) when it cannot
    // be written. The file gets the usual mode of the user's umask.
    bool writeCapture(const QPixmap &image, const QString &path) const;
    bool writeCapture(const QPixmap &image, const QString &path, const ImageFormat &format) const;
    // Writes the capture, owner-only, into the temporary folder (itself owner-only), and a copy
    // into the save folder when "useSaveScreen" is on; the temporary file's path, or empty on
    // failure.
    QString writeTemporaryCapture(const QPixmap &image) const;
    // A free name in the save folder for a capture taken now ("dd-MM-yyyy hh-mm-ss", then
    // " (2)", " (3)" for captures within the same second).
    QString saveFolderCopyPath(const QString &extension) const;
    // Keeps a copy in the save folder when "useSaveScreen" is on.
    void keepSaveFolderCopy(const QPixmap &image) const;
    void copyToClipboard(const QPixmap &image) const;

private:
    QClipboard *m_clipboard;
};
