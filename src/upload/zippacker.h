#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Packs files and folders into one deflated zip archive. Runs on a pool thread: it shares only
// the stop flag (read once per block) and reports progress through the callback, in percent
// of all bytes, each time another mebibyte of the current file has been copied.
class ZipPacker
{
public:
    // Progress is reported after this many bytes of one file.
    static constexpr qint64 kReportBytes = 1048576;
    // Bytes read and deflated between two looks at the stop flag.
    static constexpr qint64 kBlockBytes = 256 * 1024;

    using Progress = std::function<void(qint64 percent)>;

    explicit ZipPacker(const std::atomic_bool *stop = nullptr) : m_stop(stop) {}

    // The archive path for `files` in `folder` at `now`: the single entry's name without its
    // last suffix, or the name of the folder holding the first entry, then " ", the date and
    // ".zip"; an existing file gets the holding folder's name with "_1", "_2", ... instead.
    static QString archivePath(const QStringList &files, const QString &folder,
                               const QDateTime &now = QDateTime::currentDateTime());

    // Packs `files` into a new archive at `archive`. False when it failed or was stopped; no
    // partial archive is left behind then.
    bool pack(const QString &archive, const QStringList &files, const Progress &progress = {});

    bool stopped() const { return m_stop && m_stop->load(); }
    // Why pack() failed; empty after a stop.
    QString errorString() const { return m_error; }

private:
    bool packEntries(class QuaZip &zip, const QStringList &files, const Progress &progress);
    bool copyFile(class QuaZip &zip, const QString &source, const QString &entryName,
                  const Progress &progress);
    void report(const Progress &progress);

    const std::atomic_bool *m_stop;
    QString m_error;
    qint64 m_totalBytes = 1;
    qint64 m_written = 0;
    QDateTime m_packingTime;
};
