/*
 * Serves every setting from m_cache and, on a miss, blocks on the database thread; writes update
 * the cache at once, queue an INSERT OR REPLACE for that thread, then emit valueChanged and any
 * per-name signal. Credential names are kept as cipher text keyed by the "token" row, in the cache
 * as well as on disk, and are decrypted on each read. Construction creates the data folders, opens
 * the database, applies the saved language and writes first-run defaults.
 */
#include "settings/setting.h"

#include "common/apppaths.h"
#include "common/tracecategories.h"
#include "settings/settingcipher.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTextStream>
#include <QTranslator>
#include <QUuid>

Setting *Setting::m_instance = nullptr;

// The first call creates the object; every later call returns the same one.
Setting *Setting::instance()
{
    if (!m_instance)
        m_instance = new Setting();
    return m_instance;
}

Setting::Setting()
{
    QTextStream(stdout) << "settings" << Qt::endl;
    QDir().mkpath(appDataPath);
    QDir().mkpath(appDataPath + QStringLiteral("tmp"));

    // A non-null cache entry is answered without the database, so these two defaults win over any
    // stored row for the whole run unless setValue replaces them.
    m_cache.insert(QStringLiteral("mainFontColor"), QColor(QLatin1String(defaultMainFontColor)));
    m_cache.insert(QStringLiteral("mainFontFamily"), QString::fromLatin1(defaultMainFontFamily));

    // On failure construction carries on; databaseError() keeps the reason for the rest of the
    // run.
    if (!m_database.connectToDatabase(appDataPath + QStringLiteral("setting"))) {
        m_databaseError = m_database.lastError();
        qCWarning(lcSettings) << "settings database unavailable, working from memory:"
                              << m_databaseError;
    }

    // A direct, same-thread connection: every setValue, those in resetDefault included, reaches
    // changeValue before it returns.
    connect(this, &Setting::valueChanged, this, &Setting::changeValue);
    // Reads "language" through getValue, so the database must be connected first.
    checkTranslate();

    // The database thread must be done before the process tears down the SQL driver.
    qAddPostRoutine([] {
        if (m_instance)
            m_instance->m_database.stop();
    });

    if (getValue(QStringLiteral("type_upload")).isNull())
        setValue(QStringLiteral("type_upload"), QStringLiteral("zelto"));
    // The loupe is on for a new user; a missing row would otherwise read as off.
    if (m_databaseError.isEmpty() && !m_database.getData(QStringLiteral("showMagnifier")).isValid())
        setValue(QStringLiteral("showMagnifier"), 1);
}

bool Setting::isAlwaysEncrypted(const QString &name)
{
    // These four are treated as secrets whatever flag the caller passes.
    return name == QLatin1String("ftp_user") || name == QLatin1String("sftp_user") ||
           name == QLatin1String("ftp_password") || name == QLatin1String("sftp_password");
}

QString Setting::token()
{
    // "token" is not one of the secret names, so this read is plain and cannot recurse into
    // decryption.
    return getValue(QStringLiteral("token")).toString();
}

QVariant Setting::getValue(const QString &name, bool is_encrypt)
{
    is_encrypt = is_encrypt || isAlwaysEncrypted(name);

    // For secret names the cache holds cipher text, so even a hit is decrypted again with the
    // current token.
    const QVariant cached = m_cache.value(name);
    if (!cached.isNull())
        return is_encrypt ? QVariant(SettingCipher::decrypt(cached.toString(), token())) : cached;

    // Blocks in a nested loop that keeps user input out until the worker answers.
    QVariant result = m_database.getData(name);
    // Decrypting empty text gives null text, so an empty secret reads as missing.
    if (is_encrypt)
        result = SettingCipher::decrypt(result.toString(), token());

    // Null results are not cached, so each later read of a missing name goes back to the database.
    // Example: a missing "shortLink" gives false, a missing "quota" an invalid QVariant.
    if (result.isNull()) {
        if (name == QLatin1String("showMagnifier") || name == QLatin1String("shortLink"))
            return false;
        return QVariant();
    }
    // The plain value is encrypted again so the cache holds the same form setValue puts there.
    m_cache.insert(name, is_encrypt ? QVariant(SettingCipher::encrypt(result.toString(), token()))
                                    : result);
    return result;
}

void Setting::setValue(const QString &name, const QVariant &value, bool is_encrypt)
{
    is_encrypt = is_encrypt || isAlwaysEncrypted(name);

    // Secrets are always written, since the cached cipher text never equals the plain value. A
    // plain value equal to the cached one skips the write, as does a null value for a name not yet
    // cached.
    if (is_encrypt || m_cache.value(name) != value) {
        // An empty secret stays the empty text: there is nothing to hide, and the key may be
        // gone already (logout clears the token first).
        const QVariant stored = !is_encrypt ? value
                                : value.toString().isEmpty()
                                    ? QVariant(QStringLiteral(""))
                                    : QVariant(SettingCipher::encrypt(value.toString(), token()));
        // Cache first, so a read right after this sees the new value while the database write is
        // still queued.
        m_cache.insert(name, stored);
        // Only hands the statement to the worker thread and returns; sync() waits until it is
        // written.
        m_database.exequte(
            QStringLiteral("INSERT OR REPLACE INTO Settings (name,value) VALUES (?,?)"),
            {name, stored});
    }

    // Runs whether or not a write happened; these names are plain, so the cached value equals what
    // was set.
    if (name == QLatin1String("username"))
        emit userNameChanges(m_cache.value(name).toString());
    else if (name == QLatin1String("useravatar"))
        emit userAvatarChanges(m_cache.value(name).toString());
    else if (name == QLatin1String("keyFragmentScreen"))
        emit keyFragmentScreenChanged();
    else if (name == QLatin1String("keySnapshotScreen"))
        emit keySnapshotScreenChanged();
    else if (name == QLatin1String("keyQuickFragmentScreen"))
        emit keyQuickFragmentScreenChanged();

    // Carries the value as passed in, never the cipher text.
    emit valueChanged(name, value);
}

void Setting::changeValue(const QString &name, const QVariant &value)
{
    if (name != QLatin1String("autostart"))
        return;
    qCDebug(lcSettings) << "change autostart";
    // toBool takes 1 or 0 as well as "true" or "false".
    emit autostartChanged(value.toBool());
}

void Setting::resetDefault()
{
    struct Flag
    {
        const char *name;
        int value;
    };
    // Each pair goes through setValue, so each emits its own valueChanged and "autostart" also
    // autostartChanged; names not listed keep their values.
    const Flag flags[] = {{"fragmentScreen", 1},
                          {"quickFragmentScreen", 1},
                          {"snapshotFull", 1},
                          {"sendScreen", 1},
                          {"show_upload", 1},
                          {"show_last_upload", 1},
                          {"useProxy", 0},
                          {"qualityImage", 1},
                          {"autostart", 1},
                          {"useSaveScreen", 0},
                          {"visibleColorPanel", 1},
                          {"showMagnifier", 1},
                          {"showCloseSurfaceWindow", 1},
                          {"colorColorLine", 7}};
    for (const Flag &flag : flags)
        setValue(QString::fromLatin1(flag.name), flag.value);
    resetHootKey();
    // The empty name matches no filter by name, while bindings notified by valueChanged all read
    // again.
    emit valueChanged(QString(), QString());
}

void Setting::resetHootKey()
{
    setValue(QStringLiteral("keyFragmentScreen"), QStringLiteral("⇧ + ⌘ + 6"));
    setValue(QStringLiteral("keyQuickFragmentScreen"), QStringLiteral("⇧ + ⌘ + 8"));
    setValue(QStringLiteral("keySnapshotScreen"), QStringLiteral("⇧ + ⌘ + 7"));
}

void Setting::checkTranslate()
{
    // Created once with this object as parent; later calls reload the same translator.
    if (!m_translator)
        m_translator = new QTranslator(this);

    const QString language = getValue(QStringLiteral("language")).toString();
    QString catalogue;
    // Any other language, or none stored, loads and installs nothing, and a translator installed
    // earlier stays in place.
    if (language == QLatin1String("ru"))
        catalogue = QStringLiteral(":/translate/zelto.qm");
    else if (language == QLatin1String("en"))
        catalogue = QStringLiteral(":/translate/zelto_en.qm");

    if (!catalogue.isEmpty()) {
        if (!m_translator->load(catalogue))
            qCWarning(lcSettings) << "cannot load catalogue" << catalogue;
        // Installing the same translator again moves it to the front and retranslates.
        QCoreApplication::installTranslator(m_translator);
    }
    emit languageChanged();
}

void Setting::setLanguage(const QVariant &value)
{
    setValue(QStringLiteral("language"), value);
    // The value is stored first, so checkTranslate reads the new language from the cache.
    checkTranslate();
}

QString Setting::getUserId()
{
    // Kept in QSettings, apart from the settings database.
    QSettings store(QStringLiteral("vx"), QStringLiteral("zelto"));
    QString id = store.value(QStringLiteral("cid")).toString();
    if (id.isEmpty()) {
        // Made only when none is stored; WithoutBraces gives the 36-character form.
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        store.setValue(QStringLiteral("cid"), id);
    }
    return id;
}

QVariant Setting::userAvatar()
{
    const QString avatar = getValue(QStringLiteral("useravatar")).toString();
    // Covers both a missing row and empty stored text.
    if (avatar.isEmpty())
        return QStringLiteral("qrc:/images/images/avatar_default.png");
    return avatar;
}

void Setting::setCurrentHostUrl(const QString &host)
{
    // Kept only in memory; the signal fires only on a real change.
    if (m_currentHostUrl == host)
        return;
    m_currentHostUrl = host;
    emit currentHostUrlChanged();
}

void Setting::setWidthColorLine(const QVariant &v)
{
    // Checked first, so writing the same width emits no valueChanged, unlike the inline setters.
    if (widthColorLine() != v)
        setValue(QStringLiteral("widthColorLine"), v);
}

void Setting::setLastGraphTools(const QVariant &v)
{
    setValue(QStringLiteral("lastGraphTools"), v);
    // Emitted after setValue's valueChanged, for bindings on the property's own notify signal.
    emit lastGraphToolsChanged(v);
}
