#pragma once

#include "common/filechooser.h"

// Answers the controller's file dialogs the way a test wants, and remembers what was asked.
class ScriptedChooser : public FileChooser
{
public:
    QString answer;
    QString lastStart;
    QString lastFilter;
    int asked = 0;

    QString saveFileName(const QString &, const QString &start, const QString &filter) override
    {
        ++asked;
        lastStart = start;
        lastFilter = filter;
        return answer;
    }
    QString existingDirectory(const QString &, const QString &start) override
    {
        ++asked;
        lastStart = start;
        return answer;
    }
};
