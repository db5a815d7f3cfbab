/*
 * Implements the behaviour every editor host shares. Each output action becomes a signal that the
 * connected controller answers. Keys go through EditorKeys::action, with a state built from the
 * current text item. The closed signal fires at most once, whether closing starts with close() or
 * with a Close event from the window system. The clipboard path first unchecks items and hides the
 * toolbar, then pumps events for a while so the repaint lands before copyRequested is emitted.
 * Modifier state comes from a replaceable function that defaults to
 * ZPainterArea::systemKeyboardModifiers.
 */
#include "editor/capturehost.h"

#include "common/sharetarget.h"
#include "editor/items/textitem.h"
#include "editor/zpainterarea.h"
#include "settings/setting.h"
#include "statistics/analyticsevent.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QTimer>

namespace {

// Long enough for the hidden toolbar to leave the screen before the picture is taken.
constexpr int kRepaintWaitMs = 200;

} // namespace

CaptureHost::CaptureHost(QWindow *parent)
    : QQuickView(parent), m_modifiers(&ZPainterArea::systemKeyboardModifiers)
{
}

void CaptureHost::present()
{
    QQuickView::show();
    raise();
    // Calling show() alone can leave the window behind others; raise and requestActivate bring it
    // to the front and ask for keyboard focus.
    requestActivate();
}

void CaptureHost::setModifierSource(std::function<Qt::KeyboardModifiers()> source)
{
    m_modifiers = std::move(source);
}

void CaptureHost::setSceneContext(QObject *controller)
{
    QQmlContext *context = rootContext();
    // Scenes reach the host under two names, and both refer to this same object.
    context->setContextProperty(QStringLiteral("window"), this);
    context->setContextProperty(QStringLiteral("surface"), this);
    context->setContextProperty(QStringLiteral("settings"), Setting::instance());
    context->setContextProperty(QStringLiteral("core"), controller);
}

// --- Outputs -----------------------------------------------------------------------------------

void CaptureHost::uploadScreen()
{
    emit uploadedScreen();
}

void CaptureHost::saveScreen()
{
    emit saveRequested();
}

void CaptureHost::screenSaveToClipboard()
{
    // The items are unchecked and the toolbar is asked to hide, then events are flushed and a
    // repaint waited for, so the pixels the controller reads on copyRequested reflect that state.
    if (ZPainterArea *area = paintArea())
        area->uncheckAllItem();
    emit hideToolBar();
    QCoreApplication::processEvents();
    update();
    waitForRepaint();
    emit copyRequested();
}

void CaptureHost::screenPostVK()
{
    emit shareRequested(ShareVK);
}

void CaptureHost::screenPostOdnoklassniki()
{
    emit shareRequested(ShareOdnoklassniki);
}

void CaptureHost::screenPostFacebook()
{
    emit shareRequested(ShareFacebook);
}

void CaptureHost::screenPostTwitter()
{
    emit shareRequested(ShareTwitter);
}

void CaptureHost::screenPostMail()
{
    emit shareRequested(ShareMail);
}

QPointF CaptureHost::mapToScene(QQuickItem *item) const
{
    QPointF position;
    // Position is summed up the parent chain and stops before the root, so the root's own position
    // is left out; a null item gives (0,0).
    for (QQuickItem *it = item; it && it != rootObject(); it = it->parentItem())
        position += it->position();
    return position;
}

void CaptureHost::waitForRepaint()
{
    QCoreApplication::processEvents();
    // A local event loop ended by a single-shot timer blocks the caller for kRepaintWaitMs (200
    // ms) while events and paints are still delivered.
    QEventLoop loop;
    QTimer::singleShot(kRepaintWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// --- Keys --------------------------------------------------------------------------------------

bool CaptureHost::typingIntoText() const
{
    const ZPainterArea *area = paintArea();
    const auto *text = area ? qobject_cast<const TextItem *>(area->currentItem()) : nullptr;
    return text && text->isEditing();
}

EditorKeyState CaptureHost::keyState() const
{
    EditorKeyState state;
    const ZPainterArea *area = paintArea();
    const auto *text = area ? qobject_cast<const TextItem *>(area->currentItem()) : nullptr;
    // Only textSelected and typingIntoText are filled in here; selectionEmpty and
    // selectionComplete keep their defaults (false, true) unless a subclass overrides keyState.
    state.textSelected = text && text->hasSelection();
    state.typingIntoText = typingIntoText();
    return state;
}

bool CaptureHost::handleEditorKey(QKeyEvent *event, Qt::KeyboardModifiers modifiers)
{
    // The modifiers come from the caller, not from the event, so a host can pass its live keyboard
    // state.
    const EditorKeys::Result result =
        EditorKeys::action(event->key(), modifiers, event->isAutoRepeat(), keyState());
    ZPainterArea *area = paintArea();
    switch (result.action) {
    // False means the key is not one of the shared rules, and the caller keeps it.
    case EditorKeys::None:
        return false;
    case EditorKeys::Accept:
        uploadScreen();
        break;
    case EditorKeys::Copy:
        screenSaveToClipboard();
        break;
    case EditorKeys::CopyText:
        // Only the selected characters go to the clipboard, not the picture.
        if (const auto *text = area ? qobject_cast<TextItem *>(area->currentItem()) : nullptr)
            QGuiApplication::clipboard()->setText(text->getSelectedText());
        break;
    case EditorKeys::CopyColour:
        copyColour();
        break;
    case EditorKeys::Save:
        saveScreen();
        break;
    case EditorKeys::Share:
        emit shareRequested(result.share);
        break;
    case EditorKeys::Undo:
    case EditorKeys::Redo: {
        const bool redo = result.action == EditorKeys::Redo;
        // The usage event is emitted even when there is no paint area to undo in.
        emit usageEvent(AnalyticsEvent::CategoryTool, AnalyticsEvent::ActionHotkey,
                        redo ? QStringLiteral("redo") : QStringLiteral("undo"));
        if (area)
            redo ? area->checkRedo() : area->checkUndo();
        break;
    }
    case EditorKeys::PickTool:
        if (area)
            area->setCurrentModule(result.tool);
        break;
    }
    return true;
}

// --- Closing -----------------------------------------------------------------------------------

void CaptureHost::close()
{
    QQuickView::close();
    // m_closed is never reset, so closed fires once per host even if close() and a Close event
    // from the window system both arrive.
    if (!m_closed) {
        m_closed = true;
        emit closed();
    }
}

bool CaptureHost::event(QEvent *event)
{
    // A close from the window manager ends the capture as well.
    if (event->type() == QEvent::Close && !m_closed) {
        m_closed = true;
        emit closed();
    }
    return QQuickView::event(event);
}
