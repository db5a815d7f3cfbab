#pragma once

#include <QFile>
#include <QString>

// Writer of the error log (appErrorLogPath). Each entry is a time stamp, a tab and the message;
// entries older than a week are pruned whenever the file is opened.
class Logging
{
public:
    static Logging *instance();

    void writeMessage(const QString &message);
    void openFile();

    // Used by tests and by instance(): a writer on another file.
    explicit Logging(const QString &path);

private:
    static Logging *m_instance;

    QFile m_file;
};
