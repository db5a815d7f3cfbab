/*
 * Turns the argument list into the switches read at start-up and one CommandRequest. The
 * constructor first splits off everything after "--" as literal files, then strips "-verbose", the
 * "-ca-file PATH" pair and the "-server URL" pair, so the later rules see only what remains.
 * requestFor() checks the remaining switches in a fixed order and returns at the first match, and
 * request() then resolves relative names against a folder. The beta getters all read positions
 * counted from the first "-beta".
 */
#include "app/commandline.h"

#include "app/screenshotfilter.h"

#include <QDir>

#include <utility>

namespace {
const QString kHelp = QStringLiteral("-help");
const QString kBeta = QStringLiteral("-beta");
const QString kUpdateComplete = QStringLiteral("-updcomp");
const QString kOpenAudio = QStringLiteral("-o");
const QString kZip = QStringLiteral("-z");
const QString kFullScreen = QStringLiteral("-full-screen");
const QString kQuickScreen = QStringLiteral("-quick-screen");
const QString kFragmentScreen = QStringLiteral("-screen");
const QString kEdit = QStringLiteral("-edit");
const QString kServer = QStringLiteral("-server");
const QString kCaFile = QStringLiteral("-ca-file");
const QString kEndOfOptions = QStringLiteral("--");
const QString kVerbose = QStringLiteral("-verbose");

// Removes "switch VALUE" from the arguments and returns VALUE (empty when missing).
QString takeSwitch(QStringList &arguments, const QString &name, bool *present)
{
    // Only the first occurrence is taken; a repeated switch stays in the list. A switch at the
    // very end, such as ["-server"], reports present but yields an empty value, because after
    // removeAt the index equals the size.
    const int index = arguments.indexOf(name);
    *present = index >= 0;
    if (index < 0)
        return QString();
    arguments.removeAt(index);
    return index < arguments.size() ? arguments.takeAt(index) : QString();
}
} // namespace

CommandLine::CommandLine(QStringList arguments) : m_arguments(std::move(arguments))
{
    // Literal files are split off before any switch is looked for, so "-- -verbose" keeps
    // "-verbose" as a file name rather than turning traces on.
    const int end = m_arguments.indexOf(kEndOfOptions);
    if (end >= 0) {
        m_literalFiles = m_arguments.mid(end + 1);
        m_arguments = m_arguments.mid(0, end);
    }
    // removeAll drops every "-verbose", however many times it was given.
    m_verbose = m_arguments.removeAll(kVerbose) > 0;
    bool hasCaFile = false;
    // The CA pair is taken out before the server pair, so the server lookup runs on what the CA
    // pair left behind.
    m_caFile = takeSwitch(m_arguments, kCaFile, &hasCaFile);
    const QString value = takeSwitch(m_arguments, kServer, &m_hasServer);
    // hasServer stays true even when the URL below is rejected; serverUrl() is then an empty QUrl.
    if (!m_hasServer)
        return;
    const QUrl url(value, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        m_serverUrl = url;
}

bool CommandLine::asksForHelp() const
{
    return m_arguments.contains(kHelp);
}

int CommandLine::betaIndex() const
{
    return m_arguments.indexOf(kBeta);
}

bool CommandLine::asksForBetaHelp() const
{
    const int index = betaIndex();
    // With ["-beta", "a"], index 0 gives 0 + 2 >= 2, so help. With ["-beta", "a", "b"], 2 < 3, so
    // both hosts are present.
    return index >= 0 && index + 2 >= m_arguments.size();
}

bool CommandLine::hasBetaHosts() const
{
    const int index = betaIndex();
    return index >= 0 && index + 2 < m_arguments.size();
}

QString CommandLine::betaAuthHost() const
{
    return hasBetaHosts() ? m_arguments.at(betaIndex() + 1) : QString();
}

QString CommandLine::betaApiHost() const
{
    return hasBetaHosts() ? m_arguments.at(betaIndex() + 2) : QString();
}

CommandRequest CommandLine::request(const char *filterTrace, const QString &folder) const
{
    CommandRequest request = requestFor(filterTrace);
    if (!folder.isEmpty()) {
        // absoluteFilePath leaves absolute names unchanged, and cleanPath folds "." and "..". For
        // example, folder "/home/u" with "../x.png" gives "/home/x.png".
        const QDir base(folder);
        for (QString &file : request.files)
            file = QDir::cleanPath(base.absoluteFilePath(file));
    }
    return request;
}

CommandRequest CommandLine::requestFor(const char *filterTrace) const
{
    CommandRequest request;
    // "-updcomp" anywhere wins over every other switch and yields Nothing.
    if (isEmpty() || m_arguments.contains(kUpdateComplete))
        return request;

    if (m_arguments.contains(kOpenAudio)) {
        // The voice file is the first name, before the switch or after it: "-o" is never
        // taken for a file name.
        request.kind = CommandRequest::OpenAudio;
        // Literal files come after the remaining arguments, so a name given before "--" is chosen
        // over one after it.
        for (const QString &argument : m_arguments + m_literalFiles) {
            if (argument != kOpenAudio) {
                request.files << argument;
                break;
            }
        }
        return request;
    }
    const int edit = m_arguments.indexOf(kEdit);
    if (edit >= 0) {
        // The picture is the value after the switch (or after "--").
        request.kind = CommandRequest::EditImage;
        // With "-edit -- pic.png", the remaining arguments are ["-edit"] and the literal files are
        // ["pic.png"], so pic.png opens. With nothing after the switch, the kind falls back to
        // Nothing.
        const QStringList rest = m_arguments.mid(edit + 1) + m_literalFiles;
        if (!rest.isEmpty())
            request.files << rest.first();
        else
            request.kind = CommandRequest::Nothing;
        return request;
    }
    if (m_arguments.contains(kZip)) {
        request.kind = CommandRequest::UploadZip;
        // Every remaining argument other than "-z" becomes a file name, in order, followed by the
        // literal files.
        for (const QString &argument : m_arguments) {
            if (argument != kZip)
                request.files << argument;
        }
        request.files << m_literalFiles;
        return request;
    }
    if (m_arguments.contains(kFullScreen)) {
        request.kind = CommandRequest::FullScreen;
        return request;
    }
    if (m_arguments.contains(kQuickScreen)) {
        request.kind = CommandRequest::QuickScreen;
        return request;
    }
    if (m_arguments.contains(kFragmentScreen)) {
        request.kind = CommandRequest::FragmentScreen;
        return request;
    }

    // Plain arguments and literal files go through the temporary-screenshot filter together. Only
    // the filtered list decides between OpenAudio and Upload, and an empty list leaves Nothing.
    request.files = filterTemporaryScreenshots(m_arguments + m_literalFiles, filterTrace);
    // A screenshot with voice on its own (a file manager opening it) plays in its window.
    if (request.files.size() == 1 &&
        request.files.first().endsWith(QLatin1String(".zia"), Qt::CaseInsensitive))
        request.kind = CommandRequest::OpenAudio;
    else if (!request.files.isEmpty())
        request.kind = CommandRequest::Upload;
    return request;
}

QStringList CommandLine::helpLines()
{
    return {QStringLiteral("Zelto help -----------------------------"),
            QStringLiteral("-full-screen - capture full screen"),
            QStringLiteral("-quick-screen - capture screen and send to zelto"),
            QStringLiteral("-screen - capture fragment screen"),
            QStringLiteral("<filename> - send file to zelto"),
            QStringLiteral("<filename> -z - send file to zelto in zip")};
}

QStringList CommandLine::betaHelpLines()
{
    return {QStringLiteral("Zelto beta help -----------------------------"),
            QStringLiteral("-beta <auth url> <api url> - for use beta server")};
}

QStringList CommandLine::betaBannerLines(const QString &authHost, const QString &apiHost)
{
    return {
        QStringLiteral("!!!!!!! ------------------- START BETA MODE --------------------- !!!!!!"),
        QStringLiteral("!!!!!!! ------------------- ") + authHost + QLatin1Char(' ') + apiHost +
            QStringLiteral("  --------------------- !!!!!!")};
}
