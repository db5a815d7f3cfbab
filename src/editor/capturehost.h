#pragma once

#include "editor/editorkeys.h"

#include <QPixmap>
#include <QQuickView>

#include <functional>

class ZPainterArea;

// The base of every window that hosts the editor (the capture window, the panorama window):
// the outputs a finished picture can go to, the editor's shared key rules, and closing.
// A host only asks: it emits a request, and the controller that connected it answers,
// taking the pixels from renderOutput() and closing or hiding the window as it goes.
//
// Scene contract. A host's scene sees these context properties:
//   "window", "surface"  the host itself: the invokable outputs below, plus its own
//   "settings"           the settings store
//   "core"               the controller; the scenes call exactly this on it:
//                          emptyString  (property) an empty text appended to translated texts,
//                                       so they are evaluated again on a language change
//                          getColorFromX(int x) -> color  the colour strip's colour at x
//                          is_mac() -> bool  whether key labels use the macOS symbols
// Anything standing in for the controller (tests do) provides the same three.
class CaptureHost : public QQuickView
{
    Q_OBJECT

public:
    explicit CaptureHost(QWindow *parent = nullptr);

    // The picture with its annotations at its own pixel size, without selection handles.
    virtual QPixmap renderOutput() = 0;
    // Shows the window again after it was hidden for a dialog.
    virtual void present();

    virtual ZPainterArea *paintArea() const = 0;

    // The live keyboard state the key rules read; tests replace it.
    void setModifierSource(std::function<Qt::KeyboardModifiers()> source);
    Qt::KeyboardModifiers liveModifiers() const { return m_modifiers(); }

    Q_INVOKABLE void uploadScreen();
    Q_INVOKABLE void saveScreen();
    Q_INVOKABLE void screenSaveToClipboard();
    Q_INVOKABLE void screenPostVK();
    Q_INVOKABLE void screenPostOdnoklassniki();
    Q_INVOKABLE void screenPostFacebook();
    Q_INVOKABLE void screenPostTwitter();
    Q_INVOKABLE void screenPostMail();
    // The item's position in the scene: its own and its parents' up to the root item.
    Q_INVOKABLE QPointF mapToScene(QQuickItem *item) const;

public slots:
    void close();

signals:
    // The capture is accepted (right click, Return, the accept button, a quick capture).
    void uploadedScreen();
    void saveRequested();
    void copyRequested();
    void shareRequested(int share);
    // An AnalyticsEvent category and action with its label, always meant to be sent.
    void usageEvent(int category, int action, const QString &value);
    void closed();
    void hideToolBar();

protected:
    // Sets the scene's context properties (see the contract above).
    void setSceneContext(QObject *controller);
    // Carries out the editor's shared key rules; true when the key was one of them.
    bool handleEditorKey(QKeyEvent *event, Qt::KeyboardModifiers modifiers);
    virtual EditorKeyState keyState() const;
    // Ctrl+C with nothing selected; only the capture window has a loupe to read.
    virtual void copyColour() {}
    bool isClosed() const { return m_closed; }
    bool typingIntoText() const;
    bool event(QEvent *event) override;

private:
    void waitForRepaint();

    bool m_closed = false;
    std::function<Qt::KeyboardModifiers()> m_modifiers;
};
