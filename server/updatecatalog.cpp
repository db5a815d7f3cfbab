/*
 * Answers the update check from a small INI-style file that is read afresh on every call.
 * readConfig splits the file into sections per platform, and releaseFrom turns a section into a
 * Release with the package's path, its MD5 and whether a signature sits beside it. versionReply
 * writes the XML the client reads, and packagePath maps a downloaded name back to a file, only for
 * a release whose package was hashed. The one piece of shared state is the MD5 cache guarded by
 * m_mutex, which spares hashing an unchanged package again.
 */
#include "updatecatalog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamWriter>

namespace {
// Values of the "error" attribute: the client offers nothing unless it is 0.
const int noRelease = 1;
// Sent when the platform has a release but its package file is absent or could not be hashed.
const int packageMissing = 2;

const QString signatureSuffix = QStringLiteral(".sig");

// Case and surrounding space are ignored: " Yes " is true, while "on", "2" or an empty value are
// false.
bool isTrue(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}
} // namespace

UpdateCatalog::UpdateCatalog(const QString &configPath, const QString &publicUrl)
    : m_configPath(configPath), m_publicUrl(publicUrl)
{
}

bool UpdateCatalog::isValidPlatform(const QString &platform)
{
    // One to 32 lower-case letters, digits or '_'; any other name is refused before the file is
    // read.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]{1,32}$"));
    return pattern.match(platform).hasMatch();
}

UpdateCatalog::Sections UpdateCatalog::readConfig() const
{
    Sections sections;
    QFile file(m_configPath);
    // A missing or unreadable file gives no sections, so every platform gets the no-release reply.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section names are trimmed but keep their case, so "[ Linux ]" becomes "Linux", which
            // no valid platform matches.
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Lines that start with '=' or come before any section are dropped. Keys are lower-cased
        // and values keep their case; a repeated key keeps its last value.
        if (equals > 0 && !section.isEmpty())
            sections[section][line.left(equals).trimmed().toLower()] =
                line.mid(equals + 1).trimmed();
    }
    return sections;
}

QString UpdateCatalog::md5Of(const QString &path)
{
    const QFileInfo info(path);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Digest cached = m_digests.value(path);
        // A cache hit needs both the size and the modification time to match; the default Digest
        // has size -1, so a path seen for the first time is always hashed.
        if (cached.size == info.size() && cached.modified == info.lastModified())
            return cached.md5;
    }
    // Hashing runs outside the lock, so a large package does not hold up other requests; two
    // requests may then hash the same file, and the later insert wins.
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A failed read returns an empty digest and caches nothing, so the next request tries again.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    Digest digest{info.size(), info.lastModified(), QString::fromLatin1(hash.result().toHex())};
    std::lock_guard<std::mutex> lock(m_mutex);
    m_digests.insert(path, digest);
    return digest.md5;
}

std::optional<UpdateCatalog::Release>
UpdateCatalog::releaseFrom(const QHash<QString, QString> &section)
{
    Release release;
    release.version = section.value(QStringLiteral("version"));
    const QString package = section.value(QStringLiteral("package"));
    if (release.version.isEmpty() || package.isEmpty())
        return std::nullopt;
    release.critical = isTrue(section.value(QStringLiteral("critical")));
    release.license = isTrue(section.value(QStringLiteral("license")));
    // A relative package name is resolved against the config file's folder; an absolute one is
    // kept as it is.
    release.packagePath = QFileInfo(m_configPath).dir().absoluteFilePath(package);
    release.packageName = QFileInfo(release.packagePath).fileName();
    // md5 stays empty when the path is not a regular file, which callers read as a missing
    // package.
    if (QFileInfo(release.packagePath).isFile())
        release.md5 = md5Of(release.packagePath);
    release.hasSignature = QFileInfo(release.packagePath + signatureSuffix).isFile();
    return release;
}

std::optional<UpdateCatalog::Release> UpdateCatalog::release(const QString &platform)
{
    if (!isValidPlatform(platform))
        return std::nullopt;
    const Sections sections = readConfig();
    if (!sections.contains(platform))
        return std::nullopt;
    return releaseFrom(sections.value(platform));
}

std::optional<QString> UpdateCatalog::packagePath(const QString &name)
{
    const Sections sections = readConfig();
    // Every section is searched, not only one platform's, and only releases whose package was
    // hashed are served. Names are compared with file names alone, so a request reaches only
    // listed packages and their .sig files.
    for (const auto &section : sections) {
        const std::optional<Release> candidate = releaseFrom(section);
        if (!candidate || candidate->md5.isEmpty())
            continue;
        if (candidate->packageName == name)
            return candidate->packagePath;
        if (candidate->hasSignature && candidate->packageName + signatureSuffix == name)
            return candidate->packagePath + signatureSuffix;
    }
    return std::nullopt;
}

QByteArray UpdateCatalog::versionReply(const QString &platform)
{
    const std::optional<Release> found = release(platform);
    int error = 0;
    if (!found)
        error = noRelease;
    else if (found->md5.isEmpty())
        error = packageMissing;

    QByteArray reply;
    QXmlStreamWriter xml(&reply);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("server"));
    xml.writeAttribute(QStringLiteral("version"), QCoreApplication::applicationVersion());
    xml.writeAttribute(QStringLiteral("session"), QString());
    xml.writeStartElement(QStringLiteral("update"));
    xml.writeAttribute(QStringLiteral("error"), QString::number(error));
    // Only error 0 carries a release; otherwise the update element holds just its error attribute.
    if (error == 0) {
        xml.writeStartElement(QStringLiteral("version"));
        xml.writeAttribute(QStringLiteral("critical"),
                           found->critical ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("license"),
                           found->license ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeCharacters(found->version);
        xml.writeEndElement();
        // The file name is percent-encoded for the link, so "zelto 3.zip" becomes "zelto%203.zip".
        const QString name = QString::fromLatin1(QUrl::toPercentEncoding(found->packageName));
        xml.writeTextElement(QStringLiteral("link"),
                             m_publicUrl + QStringLiteral("/update/") + name);
        xml.writeTextElement(QStringLiteral("md5"), found->md5);
        // Last, after everything the program reads: the detached signature's address.
        if (found->hasSignature)
            xml.writeTextElement(QStringLiteral("signature"),
                                 m_publicUrl + QStringLiteral("/update/") + name + signatureSuffix);
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return reply;
}
