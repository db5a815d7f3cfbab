/*
 * Declares the process-wide settings object shared by QML and C++: each property reads or writes
 * one named row through getValue and setValue. Most properties notify through the single
 * valueChanged signal, so a write of any name refreshes all of those bindings. Where a row name
 * differs from the property (show_upload, type_upload, useravatar), the inline getters and setters
 * do the mapping. The store sits on SqlDatabase, whose thread answers reads while the caller waits
 * in a nested loop and takes writes as queued requests; sync() waits for them. The host URL and
 * the translator live only in memory.
 */
#pragma once

#include "settings/sqldatabase.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class QTranslator;

// The process-wide settings store: an in-memory cache in front of the SQLite table that the
// database thread keeps. Credentials are stored encrypted under the account token.
class Setting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QVariant fragmentScreen READ fragmentScreen WRITE setFragmentScreen NOTIFY valueChanged)
    Q_PROPERTY(QVariant quickFragmentScreen READ quickFragmentScreen WRITE setQuickFragmentScreen
                   NOTIFY valueChanged)
    Q_PROPERTY(QVariant snapshotFull READ snapshotFull WRITE setSnapshotFull NOTIFY valueChanged)
    Q_PROPERTY(QVariant sendScreen READ sendScreen WRITE setSendScreen NOTIFY valueChanged)
    Q_PROPERTY(QVariant useProxy READ useProxy WRITE setUseProxy NOTIFY valueChanged)
    Q_PROPERTY(QVariant qualityImage READ qualityImage WRITE setQualityImage NOTIFY valueChanged)
    Q_PROPERTY(QVariant autostart READ autostart WRITE setAutostart NOTIFY valueChanged)
    Q_PROPERTY(QVariant showUpload READ showUpload WRITE setShowUpload NOTIFY valueChanged)
    Q_PROPERTY(
        QVariant showLastUpload READ showLastUpload WRITE setShowLastUpload NOTIFY valueChanged)
    Q_PROPERTY(QVariant userName READ userName NOTIFY valueChanged)
    Q_PROPERTY(QVariant userMail READ userMail NOTIFY valueChanged)
    Q_PROPERTY(QVariant userAvatar READ userAvatar NOTIFY valueChanged)
    Q_PROPERTY(QVariant quota READ quota NOTIFY valueChanged)
    Q_PROPERTY(QVariant usage READ usage NOTIFY valueChanged)
    Q_PROPERTY(QVariant useSaveScreen READ useSaveScreen WRITE setUseSaveScreen NOTIFY valueChanged)
    Q_PROPERTY(QVariant saveScreenFolder READ saveScreenFolder WRITE setSaveScreenFolder NOTIFY
                   valueChanged)
    Q_PROPERTY(QVariant shortLink READ shortLink WRITE setShortLink NOTIFY valueChanged)
    Q_PROPERTY(QVariant language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QVariant currentHostUrl READ currentHostUrl NOTIFY currentHostUrlChanged)
    Q_PROPERTY(QVariant showActiveWindow READ showActiveWindow WRITE setShowActiveWindow NOTIFY
                   valueChanged)
    Q_PROPERTY(QVariant showMagnifier READ showMagnifier WRITE setShowMagnifier NOTIFY valueChanged)
    Q_PROPERTY(QVariant showCloseSurfaceWindow READ showCloseSurfaceWindow WRITE
                   setShowCloseSurfaceWindow NOTIFY valueChanged)
    Q_PROPERTY(QVariant visibleColorPanel READ visibleColorPanel WRITE setVisibleColorPanel NOTIFY
                   valueChanged)
    Q_PROPERTY(int colorColorLine READ colorColorLine WRITE setColorColorLine NOTIFY valueChanged)
    Q_PROPERTY(
        QVariant widthColorLine READ widthColorLine WRITE setWidthColorLine NOTIFY valueChanged)
    Q_PROPERTY(QVariant typeUpload READ typeUpload WRITE setTypeUpload NOTIFY valueChanged)
    Q_PROPERTY(QVariant widthTextLine READ widthTextLine WRITE setWidthTextLine NOTIFY valueChanged)
    Q_PROPERTY(
        QVariant widthBlureLine READ widthBlureLine WRITE setWidthBlureLine NOTIFY valueChanged)
    Q_PROPERTY(QVariant widthBlackoutLine READ widthBlackoutLine WRITE setWidthBlackoutLine NOTIFY
                   valueChanged)
    Q_PROPERTY(QVariant lastGraphTools READ lastGraphTools WRITE setLastGraphTools NOTIFY
                   lastGraphToolsChanged)
    Q_PROPERTY(bool isUseMailClient READ isUseMailClient NOTIFY isUseMailClientChanged)

public:
    // The only way to reach the object, since the constructor is private.
    static Setting *instance();

    // is_encrypt asks for decryption; credential names are decrypted regardless. A cache miss
    // blocks the caller until the database thread answers.
    Q_INVOKABLE QVariant getValue(const QString &name, bool is_encrypt);
    // One-argument overload for callers that store plain values.
    Q_INVOKABLE QVariant getValue(const QString &name) { return getValue(name, false); }

    // Always "linux".
    Q_INVOKABLE QString getPlatform() const { return QStringLiteral("linux"); }
    // Static: the id lives outside the settings database and is created on first call.
    static QString getUserId();
    // Always false.
    bool isUseMailClient() const { return false; }

    // Why the settings file could not be used this run; empty when it could.
    QString databaseError() const { return m_databaseError; }
    // Where a damaged settings file was kept when a fresh one replaced it at start.
    QString damagedSettingsCopy() const { return m_database.damagedCopy(); }
    // Taken from the worker's answer when the database was opened.
    bool isSettingsReadOnly() const { return m_database.isReadOnly(); }

    // Blocks until every value set so far is on disk.
    void sync() { m_database.waitForWrites(); }

    // Every getter goes through getValue, so any of them may block on a cache miss; a missing row
    // gives an invalid QVariant, except shortLink and showMagnifier, which give false.
    QVariant fragmentScreen() { return getValue(QStringLiteral("fragmentScreen")); }
    QVariant quickFragmentScreen() { return getValue(QStringLiteral("quickFragmentScreen")); }
    QVariant snapshotFull() { return getValue(QStringLiteral("snapshotFull")); }
    QVariant sendScreen() { return getValue(QStringLiteral("sendScreen")); }
    QVariant useProxy() { return getValue(QStringLiteral("useProxy")); }
    QVariant qualityImage() { return getValue(QStringLiteral("qualityImage")); }
    QVariant autostart() { return getValue(QStringLiteral("autostart")); }
    // The row names here use underscores: show_upload and show_last_upload.
    QVariant showUpload() { return getValue(QStringLiteral("show_upload")); }
    QVariant showLastUpload() { return getValue(QStringLiteral("show_last_upload")); }
    QVariant userName() { return getValue(QStringLiteral("username")); }
    QVariant userMail() { return getValue(QStringLiteral("usermail")); }
    // Falls back to a bundled image URL when no avatar is stored.
    QVariant userAvatar();
    QVariant quota() { return getValue(QStringLiteral("quota")); }
    QVariant usage() { return getValue(QStringLiteral("usage")); }
    QVariant useSaveScreen() { return getValue(QStringLiteral("useSaveScreen")); }
    QVariant saveScreenFolder() { return getValue(QStringLiteral("saveScreenFolder")); }
    QVariant shortLink() { return getValue(QStringLiteral("shortLink")); }
    QVariant language() { return getValue(QStringLiteral("language")); }
    // The service's authorization host, kept here for the scenes; set by the controller.
    QVariant currentHostUrl() const { return m_currentHostUrl; }
    void setCurrentHostUrl(const QString &host);
    QVariant showActiveWindow() { return getValue(QStringLiteral("showActiveWindow")); }
    QVariant showMagnifier() { return getValue(QStringLiteral("showMagnifier")); }
    QVariant showCloseSurfaceWindow() { return getValue(QStringLiteral("showCloseSurfaceWindow")); }
    QVariant visibleColorPanel() { return getValue(QStringLiteral("visibleColorPanel")); }
    // toInt gives 0 for a missing row.
    int colorColorLine() { return getValue(QStringLiteral("colorColorLine")).toInt(); }
    QVariant widthColorLine() { return getValue(QStringLiteral("widthColorLine")); }
    // toString turns a missing row into empty text; the constructor writes a first-run value.
    QVariant typeUpload() { return getValue(QStringLiteral("type_upload")).toString(); }
    QVariant widthTextLine() { return getValue(QStringLiteral("widthTextLine")); }
    QVariant widthBlureLine() { return getValue(QStringLiteral("widthBlureLine")); }
    QVariant widthBlackoutLine() { return getValue(QStringLiteral("widthBlackoutLine")); }
    // toString turns a missing row into empty text rather than an invalid value.
    QVariant lastGraphTools() { return getValue(QStringLiteral("lastGraphTools")).toString(); }

signals:
    // Notifies most properties, so a write of any name refreshes all of them; resetDefault ends
    // with an empty name and value.
    void valueChanged(QString name, QVariant value);
    // Only from setCurrentHostUrl with a different host.
    void currentHostUrlChanged();
    // "autostart" was written; the desktop layer writes or removes the login entry.
    void autostartChanged(bool enabled);
    // From setValue for "useravatar", with the stored text rather than the default URL that
    // userAvatar() falls back to.
    void userAvatarChanges(QString ava);
    // From setValue for "username".
    void userNameChanges(QString);
    // From every checkTranslate, even when the language stayed the same.
    void languageChanged();
    // Only from setLastGraphTools, after valueChanged.
    void lastGraphToolsChanged(QVariant);
    void isUseMailClientChanged();
    // Each of the three key signals follows every write of its row, resetHootKey's included, even
    // when the text is unchanged.
    void keyFragmentScreenChanged();
    void keySnapshotScreenChanged();
    void keyQuickFragmentScreenChanged();

public slots:
    // is_encrypt forces the cipher; the cache changes at once and the disk write is queued.
    void setValue(const QString &name, const QVariant &value, bool is_encrypt);
    void setValue(const QString &name, const QVariant &value) { setValue(name, value, false); }
    // Restores a fixed list of flags and the three hotkeys.
    void resetDefault();
    void resetHootKey();
    // Reloads and installs the catalogue for the stored language.
    void checkTranslate();
    void setLanguage(const QVariant &value);

    // The inline setters pass straight to setValue, so they emit valueChanged even when the value
    // is unchanged.
    void setFragmentScreen(const QVariant &v) { setValue(QStringLiteral("fragmentScreen"), v); }
    void setQuickFragmentScreen(const QVariant &v)
    {
        setValue(QStringLiteral("quickFragmentScreen"), v);
    }
    void setSnapshotFull(const QVariant &v) { setValue(QStringLiteral("snapshotFull"), v); }
    void setSendScreen(const QVariant &v) { setValue(QStringLiteral("sendScreen"), v); }
    void setUseProxy(const QVariant &v) { setValue(QStringLiteral("useProxy"), v); }
    void setQualityImage(const QVariant &v) { setValue(QStringLiteral("qualityImage"), v); }
    void setAutostart(const QVariant &v) { setValue(QStringLiteral("autostart"), v); }
    void setShowUpload(const QVariant &v) { setValue(QStringLiteral("show_upload"), v); }
    void setShowLastUpload(const QVariant &v) { setValue(QStringLiteral("show_last_upload"), v); }
    void setUseSaveScreen(const QVariant &v) { setValue(QStringLiteral("useSaveScreen"), v); }
    void setSaveScreenFolder(const QVariant &v) { setValue(QStringLiteral("saveScreenFolder"), v); }
    void setShortLink(const QVariant &v) { setValue(QStringLiteral("shortLink"), v); }
    void setShowActiveWindow(const QVariant &v) { setValue(QStringLiteral("showActiveWindow"), v); }
    void setShowMagnifier(const QVariant &v) { setValue(QStringLiteral("showMagnifier"), v); }
    void setShowCloseSurfaceWindow(const QVariant &v)
    {
        setValue(QStringLiteral("showCloseSurfaceWindow"), v);
    }
    void setVisibleColorPanel(const QVariant &v)
    {
        setValue(QStringLiteral("visibleColorPanel"), v);
    }
    // Takes an int, matching the int-typed property.
    void setColorColorLine(int v) { setValue(QStringLiteral("colorColorLine"), v); }
    // The only setter that checks the current value first.
    void setWidthColorLine(const QVariant &v);
    void setTypeUpload(const QVariant &v) { setValue(QStringLiteral("type_upload"), v); }
    void setWidthTextLine(const QVariant &v) { setValue(QStringLiteral("widthTextLine"), v); }
    void setWidthBlureLine(const QVariant &v) { setValue(QStringLiteral("widthBlureLine"), v); }
    void setWidthBlackoutLine(const QVariant &v)
    {
        setValue(QStringLiteral("widthBlackoutLine"), v);
    }
    void setLastGraphTools(const QVariant &v);

private slots:
    // Connected to valueChanged in the constructor; turns writes of "autostart" into
    // autostartChanged.
    void changeValue(const QString &name, const QVariant &value);

private:
    // Private: instance() creates the only object.
    Setting();

    static bool isAlwaysEncrypted(const QString &name);
    // The cipher key: the stored "token" row, read through the cache.
    QString token();

    // Null until instance() runs; the post routine checks it before stopping the database thread.
    static Setting *m_instance;

    // Built before the constructor body runs; its own constructor starts the database thread and
    // waits until the worker is ready, so the body can connect at once.
    SqlDatabase m_database;
    // Row name to value; for credential names, cipher text or empty text. Names whose last read
    // found nothing are absent.
    QHash<QString, QVariant> m_cache;
    // Owned through its QObject parent; created by the first checkTranslate.
    QTranslator *m_translator = nullptr;
    // Empty when the database opened.
    QString m_databaseError;
    // Never written to the database.
    QString m_currentHostUrl;
};
