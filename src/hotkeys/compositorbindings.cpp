/*
 * Writes Zelto's capture hotkeys into the desktop's own shortcut settings and takes them out
 * again. Static helpers give the session's desktop, a launcher command and the stored captures,
 * and an instance built from them dispatches install, remove and isInstalled on the desktop. For
 * sway it writes an include file and makes live swaymsg calls, for GNOME it edits custom
 * keybindings through gsettings, and for KDE it writes a shortcut component file. Key text is
 * rewritten into each desktop's notation by the static *Keys helpers. Every external tool runs
 * synchronously through runTool.
 */
#include "hotkeys/compositorbindings.h"

#include "common/tracecategories.h"
#include "hotkeys/hookkeybord.h"
#include "settings/setting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// This GSettings schema holds the list of custom keybinding paths that setGnome edits.
const QString kGnomeSchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
// This is the path of one capture's keybinding: %1 is the capture argument, so "-screen" gives
// ".../custom-keybindings/zelto-screen/".
const QString kGnomePath =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/zelto%1/");

// Blocks for up to five seconds. ok is true only when the process finished normally with exit code
// 0. Whatever it wrote to stdout is returned even on failure.
QByteArray runTool(const QString &program, const QStringList &arguments, bool *ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(5000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

// Returns an empty string when the file cannot be opened, so a missing file and an empty one look
// the same to callers.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeText(const QString &path, const QString &text)
{
    // Creates the parent folder first. If that fails, the open below fails and the result is
    // false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Succeeds only when every UTF-8 byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

// installSway appends exactly this text and removeSway searches for it, so both must build it the
// same way.
QString includeLine()
{
    return QStringLiteral("include ") + CompositorBindings::swayFile();
}

// Parses gsettings output such as "['/a/', '/b/']" by taking each single-quoted item. Output
// without quoted items gives an empty list, and so does a failed gsettings call.
QStringList gnomePaths()
{
    bool ok = false;
    const QString list = QString::fromUtf8(
        runTool(QStringLiteral("gsettings"),
                {QStringLiteral("get"), kGnomeSchema, QStringLiteral("custom-keybindings")}, &ok));
    QStringList paths;
    if (!ok)
        return paths;
    const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    for (auto it = quoted.globalMatch(list); it.hasNext();)
        paths << it.next().captured(1);
    return paths;
}

// This is the inverse of gnomePaths' parsing: {"/a/", "/b/"} becomes "['/a/', '/b/']", and an
// empty list becomes "[]".
QString gnomeList(const QStringList &paths)
{
    QStringList quoted;
    for (const QString &path : paths)
        quoted << QLatin1Char('\'') + path + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

CompositorBindings::CompositorBindings(Desktop desktop, const QString &program,
                                       const QList<Capture> &captures)
    : m_desktop(desktop), m_program(program), m_captures(captures)
{
}

CompositorBindings::Desktop CompositorBindings::currentDesktop()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    // Sway is tested first, and SWAYSOCK alone is enough. The other checks are substring tests on
    // the lowercased value, so a value such as "ubuntu:GNOME" counts as Gnome.
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK") || desktop.contains(QLatin1String("sway")))
        return Sway;
    if (desktop.contains(QLatin1String("gnome")))
        return Gnome;
    if (desktop.contains(QLatin1String("kde")))
        return Kde;
    return Unknown;
}

// The order of the list is -screen, -full-screen, -quick-screen. isInstalled on GNOME looks only
// at the first entry. Keys pass through displayText, so they arrive with "Super" rather than
// "Meta".
QList<CompositorBindings::Capture> CompositorBindings::storedCaptures()
{
    Setting *settings = Setting::instance();
    const auto keys = [settings](const char *name) {
        return HookKeybord::displayText(settings->getValue(QLatin1String(name)).toString());
    };
    return {{QStringLiteral("-screen"), keys("keyFragmentScreen")},
            {QStringLiteral("-full-screen"), keys("keySnapshotScreen")},
            {QStringLiteral("-quick-screen"), keys("keyQuickFragmentScreen")}};
}

QString CompositorBindings::launcherPath()
{
    // Beside the program in the build, PREFIX/bin when installed.
    const QString folder = QCoreApplication::applicationDirPath();
    // The first executable candidate wins and is resolved to its canonical path. If none is
    // executable, the bare name is returned and found through PATH when the binding runs.
    for (const QString &candidate :
         {folder + QStringLiteral("/zelto"), folder + QStringLiteral("/../../bin/zelto")})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    return QStringLiteral("zelto");
}

// "Super+Shift+K" becomes "Mod4+Shift+k". Ctrl and Shift pass unchanged, and empty parts from a
// doubled "+" are dropped.
QString CompositorBindings::swayKeys(const QString &keys)
{
    QStringList parts = keys.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (QString &part : parts) {
        if (part == QLatin1String("Super") || part == QLatin1String("Meta"))
            part = QStringLiteral("Mod4");
        else if (part == QLatin1String("Alt"))
            part = QStringLiteral("Mod1");
        else if (part.size() == 1)
            part = part.toLower(); // the keysym of the unshifted letter
    }
    return parts.join(QLatin1Char('+'));
}

// Every part but the last is wrapped in angle brackets, with Ctrl renamed Control. So
// "Ctrl+Shift+6" becomes "<Control><Shift>6" and "Super+K" becomes "<Super>k". Empty keys give an
// empty string.
QString CompositorBindings::gnomeKeys(const QString &keys)
{
    QStringList parts = keys.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    QString result;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (i + 1 < parts.size())
            result += QLatin1Char('<') +
                      (part == QLatin1String("Ctrl") ? QStringLiteral("Control") : part) +
                      QLatin1Char('>');
        else
            result += part.size() == 1 ? part.toLower() : part;
    }
    return result;
}

QString CompositorBindings::kdeKeys(const QString &keys)
{
    // Every "Super" is renamed, so "Super+K" becomes "Meta+K" and other parts are left as they
    // are.
    QString result = keys;
    result.replace(QStringLiteral("Super"), QStringLiteral("Meta"));
    return result;
}

QString CompositorBindings::swayText() const
{
    QString text = QStringLiteral("# Zelto's captures, written by Zelto (Settings, Hot Keys).\n");
    // Writes one line per capture that has keys, such as "bindsym Mod4+k exec /usr/bin/zelto
    // -screen". Captures without keys leave no line.
    for (const Capture &capture : m_captures)
        if (!capture.keys.isEmpty())
            text += QStringLiteral("bindsym %1 exec %2 %3\n")
                        .arg(swayKeys(capture.keys), m_program, capture.argument);
    return text;
}

QString CompositorBindings::swayFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/sway/zelto-bindings");
}

QString CompositorBindings::swayConfig()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/sway/config");
}

QString CompositorBindings::kdeFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kglobalaccel/zelto-captures.desktop");
}

// For sway and KDE the answer is whether the file exists. For GNOME only the first capture's path
// is looked up in the list, and setGnome lists a path only when that capture has keys. On an empty
// capture list, value(0) gives an empty argument, so the path ends in "zelto/".
bool CompositorBindings::isInstalled() const
{
    switch (m_desktop) {
    case Sway:
        return QFileInfo::exists(swayFile());
    case Gnome:
        return gnomePaths().contains(kGnomePath.arg(m_captures.value(0).argument));
    case Kde:
        return QFileInfo::exists(kdeFile());
    case Unknown:
        break;
    }
    return false;
}

bool CompositorBindings::install() const
{
    switch (m_desktop) {
    case Sway:
        return installSway();
    case Gnome:
        return setGnome(true);
    case Kde:
        return installKde();
    case Unknown:
        break;
    }
    return false;
}

bool CompositorBindings::remove() const
{
    switch (m_desktop) {
    case Sway:
        return removeSway();
    case Gnome:
        return setGnome(false);
    case Kde:
        // Counts as success when the file was removed or was never there.
        return QFile::remove(kdeFile()) || !QFileInfo::exists(kdeFile());
    case Unknown:
        break;
    }
    return false;
}

bool CompositorBindings::installSway() const
{
    // Only a failed write of the include file makes the result false. The config edit and the
    // swaymsg calls below are not checked.
    if (!writeText(swayFile(), swayText()))
        return false;
    // The user's config includes the file for later sessions; without one of its own sway
    // reads the system config, which Zelto leaves alone.
    QString config = readText(swayConfig());
    // The include line is appended only to a non-empty user config that lacks it. Running install
    // twice does not add a second line.
    if (!config.isEmpty() && !config.contains(includeLine())) {
        // Without this newline the include would be glued onto the config's last line.
        if (!config.endsWith(QLatin1Char('\n')))
            config += QLatin1Char('\n');
        writeText(swayConfig(), config + includeLine() + QLatin1Char('\n'));
    }
    // This session gets the bindings at once.
    for (const Capture &capture : m_captures)
        if (!capture.keys.isEmpty())
            runTool(QStringLiteral("swaymsg"),
                    {QStringLiteral("bindsym"), swayKeys(capture.keys),
                     QStringLiteral("exec %1 %2").arg(m_program, capture.argument)});
    return true;
}

bool CompositorBindings::removeSway() const
{
    const QString config = readText(swayConfig());
    if (config.contains(includeLine())) {
        QString kept = config;
        // The line is removed with its newline first. Then any bare occurrence is removed, such as
        // one ending the file without a newline.
        kept.remove(includeLine() + QLatin1Char('\n'));
        kept.remove(includeLine());
        writeText(swayConfig(), kept);
    }
    // unbindsym uses the keys now held in m_captures, so only bindings made with those same keys
    // leave the running session.
    for (const Capture &capture : m_captures)
        if (!capture.keys.isEmpty())
            runTool(QStringLiteral("swaymsg"),
                    {QStringLiteral("unbindsym"), swayKeys(capture.keys)});
    return QFile::remove(swayFile()) || !QFileInfo::exists(swayFile());
}

bool CompositorBindings::setGnome(bool installed) const
{
    // Every Zelto path is first taken out of the current list, which keeps other programs' entries
    // and stops a reinstall from listing a path twice. With installed false, nothing is added
    // back.
    QStringList paths = gnomePaths();
    for (const Capture &capture : m_captures) {
        const QString path = kGnomePath.arg(capture.argument);
        paths.removeAll(path);
        if (!installed || capture.keys.isEmpty())
            continue;
        paths << path;
        const QString schema = kGnomeSchema + QStringLiteral(".custom-keybinding:") + path;
        // The name drops the leading dash, so "-full-screen" becomes "Zelto full-screen". These
        // per-key writes are not checked; only the final write of the list decides the result.
        const QList<QPair<QString, QString>> values = {
            {QStringLiteral("name"), QStringLiteral("Zelto ") + capture.argument.mid(1)},
            {QStringLiteral("command"), m_program + QLatin1Char(' ') + capture.argument},
            {QStringLiteral("binding"), gnomeKeys(capture.keys)}};
        for (const auto &value : values)
            runTool(QStringLiteral("gsettings"),
                    {QStringLiteral("set"), schema, value.first, value.second});
    }
    bool ok = false;
    runTool(QStringLiteral("gsettings"),
            {QStringLiteral("set"), kGnomeSchema, QStringLiteral("custom-keybindings"),
             gnomeList(paths)},
            &ok);
    if (!ok)
        qCWarning(lcHotkeys) << "gsettings could not store the GNOME shortcuts";
    return ok;
}

bool CompositorBindings::installKde() const
{
    // A global shortcut component: KDE's shortcut service reads it at the next login.
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Zelto\nExec=%1\n"
                                  "X-KDE-GlobalAccel-CommandShortcut=true\nActions=")
                       .arg(m_program);
    QStringList actions;
    for (const Capture &capture : m_captures)
        if (!capture.keys.isEmpty())
            actions << capture.argument.mid(1);
    text += actions.join(QLatin1Char(';')) + QStringLiteral("\n");
    for (const Capture &capture : m_captures) {
        if (capture.keys.isEmpty())
            continue;
        text +=
            QStringLiteral("\n[Desktop Action %1]\nName=Zelto %1\nExec=%2 %3\n"
                           "X-KDE-Shortcuts=%4\n")
                .arg(capture.argument.mid(1), m_program, capture.argument, kdeKeys(capture.keys));
    }
    return writeText(kdeFile(), text);
}
