#pragma once

#include <QString>

// How the running copy was installed, judged from the folder of the program file: a copy the
// user installed in a folder of their own (PREFIX/libexec/zelto under the home folder, e.g.
// ~/.local) may be replaced by an update; an install elsewhere (the system's package manager's,
// under /usr) is never overwritten and only hears that a new version exists. A program run from
// a build folder is no install at all.
class InstallLocation
{
public:
    enum Kind { NotInstalled, UserLocal, System };

    static InstallLocation forProgramFolder(const QString &programFolder,
                                            const QString &homeFolder);

    Kind kind() const { return m_kind; }
    bool isUserLocal() const { return m_kind == UserLocal; }
    // The install prefix (the folder holding bin/ and libexec/); empty outside an install.
    QString prefix() const { return m_prefix; }

private:
    Kind m_kind = NotInstalled;
    QString m_prefix;
};
