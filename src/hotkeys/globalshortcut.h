#pragma once

#include <QKeySequence>
#include <QObject>
#include <QVector>

// A system-wide key combination: while it is registered and enabled, pressing it anywhere on
// the desktop emits activated(). On X11 the key is grabbed on the root window, together with
// its NumLock and CapsLock variants, so that those locks do not change what fires. A disabled
// or deleted shortcut gives its key back to the other programs.
class GlobalShortcut : public QObject
{
    Q_OBJECT

public:
    enum Status {
        Inactive,    // no key sequence, or disabled
        Registered,  // grabbed: presses fire
        Unsupported, // not an X11 session: nothing to grab
        UnknownKey,  // the key has no X symbol, or no key on this keyboard makes it
        Taken,       // another program grabbed the combination first
    };
    Q_ENUM(Status)

    explicit GlobalShortcut(QObject *parent = nullptr);
    explicit GlobalShortcut(const QKeySequence &shortcut, QObject *parent = nullptr);
    ~GlobalShortcut() override;

    QKeySequence shortcut() const { return m_shortcut; }
    // Grabs the first key of the sequence; true when it is registered. Only the first key of a
    // sequence counts, and an empty sequence simply releases the previous one.
    bool setShortcut(const QKeySequence &shortcut);

    bool isEnabled() const { return m_enabled; }
    Status status() const { return m_status; }

public slots:
    void setEnabled(bool enabled = true);
    void setDisabled(bool disabled = true) { setEnabled(!disabled); }

signals:
    void activated();

private:
    bool grab();
    void release();

    QKeySequence m_shortcut;
    bool m_enabled = true;
    Status m_status = Inactive;
    QVector<quint32> m_grabs; // keys into the table of grabbed combinations
};
