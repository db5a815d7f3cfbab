/*
 * An editable text box whose text rectangle, m_geometry, sits in the parent's coordinates with the
 * item's box grown 5 pixels around it. The text is kept whole in m_text and split into m_lines;
 * the cursor and selection ends are (column, line) points converted to flat offsets by
 * textPosition and columnLineAt. Each key press in edit mode goes through handleEditingKey and
 * then calcGeometry, which measures the text again, may wrap the line being typed and keeps the
 * box's bottom edge. A timer blinks the caret, and a second one walks a linked arrow's tail to the
 * nearest point on the box's border. Corner drags step the font size, body drags move the box, and
 * release records a TextChange.
 */
#include "editor/items/textitem.h"

#include "editor/commands/textchange.h"
#include "editor/items/arrowitem.h"
#include "editor/items/strokegeometry.h"
#include "editor/zpainterarea.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>
#include <QUndoStack>

namespace {

// The range of font sizes a corner drag can reach; new text starts at the smallest.
const qreal kSmallestPoint = 13.5;
const qreal kLargestPoint = 24.8;
// The most pixels the arrow's tail travels along each axis per timer tick.
const int kArrowStep = 50;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_CapsLock;
}

// Empty text, as keys such as arrows produce, and any text with a control character are turned
// away.
bool printable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

} // namespace

TextItem::TextItem(QQuickItem *paintScene) : AbstractGraphItem(paintScene)
{
    m_name = QStringLiteral("Text");
    m_font.setFamily(QStringLiteral("Arial"));
    m_font.setPointSizeF(kSmallestPoint);
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);

    connect(this, &QQuickItem::focusChanged, this, &TextItem::checkFlashing);
    connect(this, &AbstractGraphItem::checkChanged, this, &TextItem::checkFlashing);
    connect(this, &AbstractGraphItem::checkChanged, this, &TextItem::changeCheck);
    connect(this, &QQuickItem::visibleChanged, this, &TextItem::checkVisible);
    connect(this, &AbstractGraphItem::lineWidthChanged, this, &TextItem::changeLineWidth);
    connect(this, &AbstractGraphItem::colorChanged, this, &TextItem::changeColor);
    // The caret timer runs from the start; the arrow timer gets only its interval and is started
    // by updateAttachPoint when the tail has somewhere to go.
    connect(&m_caretTimer, &QTimer::timeout, this, &TextItem::updateFlashing);
    connect(&m_arrowTimer, &QTimer::timeout, this, &TextItem::updateArrowItem);
    m_caretTimer.start(200);
    m_arrowTimer.setInterval(10);
}

// --- Geometry ---------------------------------------------------------------------------------

int TextItem::lineHeight() const
{
    return QFontMetrics(m_font).height();
}

qreal TextItem::advance(const QString &line, int columns) const
{
    // The pixel width of the first columns characters, which places the caret and the selection's
    // edges.
    return QFontMetrics(m_font).horizontalAdvance(line.left(columns));
}

void TextItem::placeBox()
{
    // The 5 pixel margin holds the handles; the text itself is drawn from x 10.
    const QRectF box = m_geometry.normalized().adjusted(-5, -5, 5, 5);
    setPosition(box.topLeft());
    setSize(box.size());
}

void TextItem::setGeometry(const QRectF &r)
{
    m_geometry = r;
    placeBox();
    rebuildKeyPosition();
    update();
}

void TextItem::rebuildKeyPosition()
{
    const qreal w = width();
    const qreal h = height();
    const auto at = [](qreal x, qreal y) { return QPointF(int(x), int(y)); };
    // Handles at the four corners, clockwise from top-left, then the centre.
    m_keyPositions = {at(5, 5), at(w - 5, 5), at(w - 5, h - 5), at(5, h - 5), at(w / 2, h / 2)};
}

void TextItem::resize(const QRectF &r, qreal pointSize)
{
    m_geometry = r;
    placeBox();
    rebuildKeyPosition();
    m_font.setPointSizeF(pointSize);
    updateAttachPoint();
    update();
}

void TextItem::move(qreal x, qreal y)
{
    setPosition(QPointF(x, y));
    // x and y are the item's position, so the text rectangle lies 5 pixels inside it, truncated to
    // whole pixels.
    m_geometry = QRectF(int(x + 5), int(y + 5), int(m_geometry.width()), int(m_geometry.height()));
    rebuildKeyPosition();
    updateAttachPoint();
}

// The bottom edge is kept: a new line grows the box upwards, and the Return handler moves the top
// back afterwards.
void TextItem::calcGeometry(bool wrap)
{
    const QRectF g0 = m_geometry;
    const int bottom = int(g0.y() + g0.height());
    const auto measure = [this] {
        m_lines = m_text.split(QLatin1Char('\n'));
        QTextDocument document;
        document.setDefaultFont(m_font);
        document.setPlainText(m_text);
        m_textWidth = document.idealWidth();
        // Lines are a font height apart with a 5 pixel gap between them: three lines of height 16
        // measure 21 * 3 - 5 = 58.
        m_textHeight = (lineHeight() + 5) * m_lines.size() - 5;
    };
    measure();
    if (wrap) {
        int right = 0;
        const ZPainterArea *area = paintScene();
        if (area) {
            // The wrap edge is the right side of a selection rectangle when one is drawn, else the
            // right side of the painter area; with no area no wrap happens.
            const QRectF select = area->selectRect();
            right = (select.width() != 0 || select.height() != 0)
                        ? qRound(select.x() + select.width())
                        : int(area->x()) + int(area->width());
        }
        // The character typed last starts the new line; a line of one word that is too
        // long stays as it is rather than leaving an empty line behind.
        if (area && x() + m_textWidth > right - 1 && m_cursor.x() >= 2) {
            // One break at most per call, before the character just typed, which then sits at
            // column 1 of the new line.
            m_text.insert(textPosition(m_cursor) - 1, QLatin1Char('\n'));
            m_cursor = QPoint(1, m_cursor.y() + 1);
            measure();
        }
    }
    m_geometry = QRectF(g0.x(), bottom - m_textHeight, m_textWidth, m_textHeight);
    placeBox();
    rebuildKeyPosition();
    update();
}

// --- Text and selection -----------------------------------------------------------------------

int TextItem::textPosition(QPoint columnLine) const
{
    // Each earlier line adds its length plus one for the newline: with lines "ab" and "cde", (1,
    // 1) becomes 3 + 1 = 4.
    int pos = 0;
    for (int i = 0; i < columnLine.y() && i < m_lines.size(); ++i)
        pos += m_lines.at(i).size() + 1;
    return pos + columnLine.x();
}

// The inverse of textPosition, where an offset at a line's end stays on that line: with "ab" and
// "cde", 2 gives (2, 0) and 3 gives (0, 1); the last line takes any overflow.
QPoint TextItem::columnLineAt(int pos) const
{
    int line = 0;
    while (line + 1 < m_lines.size() && pos > m_lines.at(line).size()) {
        pos -= m_lines.at(line).size() + 1;
        ++line;
    }
    return QPoint(pos, line);
}

// Keeps m_lines in step with the text; the cursor and selection are left as they are.
void TextItem::setText(const QString &text)
{
    m_text = text;
    m_lines = m_text.split(QLatin1Char('\n'));
}

void TextItem::insertAtCursor(const QString &inserted)
{
    const int at = textPosition(m_cursor);
    setText(QString(m_text).insert(at, inserted));
    // The cursor lands after the inserted text, on a later line if it held newlines.
    m_cursor = columnLineAt(at + inserted.size());
}

void TextItem::clearSelection()
{
    m_selectionStart = m_selectionEnd = QPoint(-1, -1);
}

// Orders the ends by line, then column, since extendSelection moves only the end and it may pass
// the start.
QPoint TextItem::selectionFirst() const
{
    const QPoint a = m_selectionStart;
    const QPoint b = m_selectionEnd;
    return (a.y() < b.y() || (a.y() == b.y() && a.x() <= b.x())) ? a : b;
}

QPoint TextItem::selectionLast() const
{
    return selectionFirst() == m_selectionStart ? m_selectionEnd : m_selectionStart;
}

bool TextItem::selectedColumns(int line, int *a, int *b) const
{
    if (!hasSelection())
        return false;
    const QPoint first = selectionFirst();
    const QPoint last = selectionLast();
    if (line < first.y() || line > last.y() || line >= m_lines.size())
        return false;
    const int length = m_lines.at(line).size();
    *a = line == first.y() ? qMin(first.x(), length) : 0;
    *b = line == last.y() ? qMin(last.x(), length) : length;
    return *b > *a || first.y() != last.y();
}

QString TextItem::getSelectedText() const
{
    if (!hasSelection())
        return QString();
    QStringList pieces;
    for (int line = selectionFirst().y(); line <= selectionLast().y(); ++line) {
        int a = 0;
        int b = 0;
        if (selectedColumns(line, &a, &b))
            pieces << m_lines.at(line).mid(a, b - a);
    }
    return pieces.join(QLatin1Char('\n'));
}

// Expects a selection; the cursor goes to its earlier end.
void TextItem::deleteSelection()
{
    const QPoint first = selectionFirst();
    const int from = textPosition(first);
    const int to = textPosition(selectionLast());
    setText(QString(m_text).remove(from, to - from));
    m_cursor = first;
    clearSelection();
}

void TextItem::extendSelection(QPoint cursor)
{
    // The first extension anchors the start where the cursor was before it moves.
    if (!hasSelection())
        m_selectionStart = m_cursor;
    m_cursor = cursor;
    m_selectionEnd = cursor;
}

void TextItem::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    update();
}

// --- Painting ---------------------------------------------------------------------------------

void TextItem::paint(QPainter *painter)
{
    // The flat picture of the capture shows the text, not the editor around it.
    const bool onScreen = !(paintScene() && paintScene()->isRendering());
    // A text box left empty is an editor's leftover, not part of the picture.
    if (!onScreen && m_text.isEmpty())
        return;
    const qreal w = width();
    const qreal h = height();
    if (m_substrate) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor plate(255, 255, 255, 225);
        painter->setPen(plate);
        painter->setBrush(plate);
        painter->drawRoundedRect(QRect(5, 5, int(w - 10), int(h - 10)), 2, 2);
        painter->restore();
    }
    painter->save();
    painter->setFont(m_font);
    const int pitch = lineHeight() + 5;
    const int fh = lineHeight();
    // With no clip set the rectangle is empty and every line is drawn.
    const QRectF clip = painter->clipBoundingRect();
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRectF rect(10, 5 + i * pitch, int(m_textWidth), fh);
        if (!clip.isEmpty() && !clip.intersects(rect))
            continue;
        const QString &line = m_lines.at(i);
        int a = 0;
        int b = 0;
        const bool selected = onScreen && selectedColumns(i, &a, &b);
        // The highlight goes under the line, and after the line is drawn in the item's colour the
        // selected part is drawn again in white over it, starting at the same advance so the
        // glyphs line up.
        if (selected) {
            const qreal left = 10 + advance(line, a);
            const qreal right = 10 + advance(line, b);
            const QColor highlight(QStringLiteral("#3399ff"));
            painter->setPen(highlight);
            painter->setBrush(highlight);
            painter->drawRect(QRectF(left, rect.y(), right - left, fh));
        }
        setupPainter(painter);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop, line);
        if (selected) {
            painter->setPen(
                QPen(Qt::white, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawText(QRectF(10 + advance(line, a), rect.y(), rect.width(), fh),
                              Qt::AlignLeft | Qt::AlignTop, line.mid(a, b - a));
        }
    }
    if (onScreen && m_caretPhase && !m_readOnly) {
        // Clamped so a cursor on a line that no longer exists still draws on the nearest one.
        const int line = qBound(0, m_cursor.y(), m_lines.size() - 1);
        const qreal x = 10 + advance(m_lines.at(line), m_cursor.x());
        painter->setPen(QPen(Qt::black, 1));
        painter->drawLine(QPointF(x, 5 + line * pitch), QPointF(x, 5 + line * pitch + fh));
    }
    painter->restore();
    AbstractGraphItem::paint(painter);
}

// --- Caret and linked arrow -------------------------------------------------------------------

void TextItem::updateFlashing()
{
    m_caretPhase = !m_caretPhase;
    // Only the caret's few pixels: a long text is not drawn again five times a second.
    if (!m_readOnly)
        update(caretRect());
}

// A few pixels around the caret line, placed as in paint, so a blink repaints only that.
QRect TextItem::caretRect() const
{
    const int line = qBound(0, m_cursor.y(), m_lines.size() - 1);
    const int x = int(10 + advance(m_lines.at(line), m_cursor.x()));
    return QRect(x - 2, 5 + line * (lineHeight() + 5) - 1, 5, lineHeight() + 3);
}

// Runs on focus and check changes; losing either makes the text read-only again until a double
// click, and the selection is dropped either way.
void TextItem::checkFlashing(bool on)
{
    clearSelection();
    update();
    if (on) {
        m_caretTimer.start(200);
    } else {
        m_caretPhase = false;
        m_readOnly = true;
        m_caretTimer.stop();
    }
}

void TextItem::linkArrow(ArrowItem *arrow)
{
    m_arrow = arrow;
    if (arrow)
        connect(arrow, &ArrowItem::positionChange, this, &TextItem::arrowPositionChange,
                Qt::UniqueConnection);
}

ArrowItem *TextItem::linkedArrow() const
{
    return m_arrow;
}

void TextItem::updateAttachPoint()
{
    if (!m_arrow)
        return;
    // The border point of the text rectangle nearest the arrow's head becomes the target for its
    // tail.
    const QPointF end = getShortLine(m_arrow->line().p2(), m_geometry).p2();
    m_attachPoint = QPoint(int(end.x()), int(end.y()));
    if (!m_arrowTimer.isActive())
        m_arrowTimer.start();
}

void TextItem::arrowPositionChange()
{
    updateAttachPoint();
}

// Each tick moves the tail up to 50 pixels per axis: from (0, 0) to a target at (120, 30) it goes
// to (50, 30), then (100, 30), and once both axes are within a step it jumps to (120, 30) and the
// timer stops.
void TextItem::updateArrowItem()
{
    if (!m_arrow) {
        m_arrowTimer.stop();
        return;
    }
    const QPointF start = m_arrow->line().p1();
    const auto step = [](qreal from, int to) {
        if (qAbs(to - from) <= kArrowStep)
            return qreal(to);
        return from + (to > from ? kArrowStep : -kArrowStep);
    };
    QPointF next(step(start.x(), m_attachPoint.x()), step(start.y(), m_attachPoint.y()));
    if (qAbs(m_attachPoint.x() - start.x()) <= kArrowStep &&
        qAbs(m_attachPoint.y() - start.y()) <= kArrowStep) {
        m_arrowTimer.stop();
        next = m_attachPoint;
    }
    // Placed as it is: held keys must not snap the arrow while its tail follows.
    m_arrow->applyLine(QLineF(next, m_arrow->line().p2()));
}

void TextItem::checkVisible()
{
    // The arrow shows, hides and takes colour with its text.
    if (m_arrow)
        m_arrow->setVisible(isVisible());
}

void TextItem::changeColor(const QColor &c)
{
    if (m_arrow)
        m_arrow->setColor(c);
}

void TextItem::changeCheck(bool checked)
{
    // The arrow shows its handle with the text but leaves focus and selection to it.
    if (m_arrow)
        m_arrow->setCheckAlong(checked);
}

void TextItem::changeLineWidth(int w)
{
    // Line width 2 gives a 13.4 point font; calcGeometry without wrapping so a size change inserts
    // no line breaks.
    m_font.setPointSizeF(0.7 * w + 12);
    updateAttachPoint();
    calcGeometry(false);
}

// --- Keys -------------------------------------------------------------------------------------

void TextItem::keyPressEvent(QKeyEvent *event)
{
    // Read-only text leaves the key to the base class; otherwise the key is taken here and the box
    // measured again with wrapping.
    if (m_readOnly) {
        AbstractGraphItem::keyPressEvent(event);
        return;
    }
    handleEditingKey(event);
    calcGeometry(true);
    event->accept();
}

void TextItem::handleEditingKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int last = m_lines.size() - 1;
    // Expects the cursor's line to exist in m_lines.
    const int lineLength = m_lines.at(m_cursor.y()).size();
    // Left and right cross line ends and stay put at the very start and end of the text.
    const QPoint left = m_cursor.x() > 0 ? QPoint(m_cursor.x() - 1, m_cursor.y())
                        : m_cursor.y() > 0
                            ? QPoint(m_lines.at(m_cursor.y() - 1).size(), m_cursor.y() - 1)
                            : m_cursor;
    const QPoint right = m_cursor.x() < lineLength ? QPoint(m_cursor.x() + 1, m_cursor.y())
                         : m_cursor.y() < last     ? QPoint(0, m_cursor.y() + 1)
                                                   : m_cursor;
    // Up and down keep the column where the target line is long enough, else go to its end.
    const auto onLine = [this](int line, int column) {
        return QPoint(qMin(column, m_lines.at(line).size()), line);
    };
    const auto backspace = [&] {
        if (hasSelection()) {
            deleteSelection();
        } else if (m_cursor != QPoint(0, 0)) {
            const int at = textPosition(m_cursor);
            setText(QString(m_text).remove(at - 1, 1));
            m_cursor = left;
        }
    };

    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Return grows the box downwards: the top stays.
        const qreal top = m_geometry.y();
        clearSelection();
        insertAtCursor(QStringLiteral("\n"));
        calcGeometry(false);
        m_geometry.moveTop(top);
        placeBox();
        rebuildKeyPosition();
        return;
    }
    // Every Shift key ends here: arrows extend the selection, Backspace acts as usual and
    // printable text is typed.
    if (modifiers & Qt::ShiftModifier) {
        if (key == Qt::Key_Left)
            extendSelection(left);
        else if (key == Qt::Key_Right)
            extendSelection(right);
        else if (key == Qt::Key_Up)
            extendSelection(onLine(qMax(0, m_cursor.y() - 1), m_cursor.x()));
        else if (key == Qt::Key_Down)
            extendSelection(onLine(qMin(last, m_cursor.y() + 1), m_cursor.x()));
        else if (key == Qt::Key_Backspace)
            backspace();
        else if (!isModifierKey(key) && printable(event->text())) {
            clearSelection();
            insertAtCursor(event->text());
        }
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        const QString &line = m_lines.at(m_cursor.y());
        if (key == Qt::Key_A) {
            // Selects from the start to the end of the last line; the cursor stays where it is.
            m_selectionStart = QPoint(0, 0);
            m_selectionEnd = QPoint(m_lines.at(last).size(), last);
        } else if (key == Qt::Key_C) {
            if (hasSelection())
                QGuiApplication::clipboard()->setText(getSelectedText(), QClipboard::Clipboard);
        } else if (key == Qt::Key_V) {
            const QString pasted = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
            insertAtCursor(pasted);
        } else if (key == Qt::Key_Right) {
            clearSelection();
            // Jumps past the next space after the cursor: in "ab cd" from column 0 the space at 2
            // puts the cursor at 3; with none left it goes to the line's end, then to the start of
            // the next line.
            const int space = line.indexOf(QLatin1Char(' '), m_cursor.x() + 1);
            if (space >= 0)
                m_cursor.setX(space + 1);
            else if (m_cursor.x() < line.size())
                m_cursor.setX(line.size());
            else if (m_cursor.y() < last)
                m_cursor = QPoint(0, m_cursor.y() + 1);
        } else if (key == Qt::Key_Left) {
            clearSelection();
            // Jumps to the last space before the cursor: in "ab cd" from column 5 that is column
            // 2, and from 2 there is none, so it goes to the previous line's end or column 0.
            const int space =
                m_cursor.x() > 0 ? line.lastIndexOf(QLatin1Char(' '), m_cursor.x() - 1) : -1;
            if (space >= 0)
                m_cursor.setX(space);
            else if (m_cursor.y() > 0)
                m_cursor = QPoint(m_lines.at(m_cursor.y() - 1).size(), m_cursor.y() - 1);
            else
                m_cursor.setX(0);
        }
        return;
    }
    switch (key) {
    case Qt::Key_Backspace:
        backspace();
        break;
    case Qt::Key_Delete:
        // At the end of a line other than the last this removes the newline, pulling the next line
        // up; at the very end of the text nothing happens.
        if (hasSelection())
            deleteSelection();
        else if (m_cursor.x() < lineLength || m_cursor.y() < last)
            setText(QString(m_text).remove(textPosition(m_cursor), 1));
        break;
    case Qt::Key_Home:
        clearSelection();
        m_cursor.setX(0);
        break;
    case Qt::Key_End:
        clearSelection();
        m_cursor.setX(lineLength);
        break;
    case Qt::Key_Left:
        clearSelection();
        m_cursor = left;
        break;
    case Qt::Key_Right:
        clearSelection();
        m_cursor = right;
        break;
    case Qt::Key_Up:
        clearSelection();
        m_cursor = onLine(qMax(0, m_cursor.y() - 1), m_cursor.x());
        break;
    case Qt::Key_Down:
        clearSelection();
        m_cursor = onLine(qMin(last, m_cursor.y() + 1), m_cursor.x());
        break;
    case Qt::Key_PageUp:
        clearSelection();
        m_cursor = QPoint(0, 0);
        break;
    case Qt::Key_PageDown:
        clearSelection();
        m_cursor = QPoint(m_lines.at(last).size(), last);
        break;
    case Qt::Key_Escape:
        break;
    default:
        if (!isModifierKey(key) && printable(event->text())) {
            clearSelection();
            insertAtCursor(event->text());
        }
    }
}

// --- Mouse ------------------------------------------------------------------------------------

void TextItem::mousePressEvent(QMouseEvent *event)
{
    AbstractGraphItem::mousePressEvent(event);
    if (!event->isAccepted())
        return;
    // Snapshots of box and font size for the undo step recorded on release.
    m_geometryAtPress = m_geometry;
    m_pointSizeAtPress = m_font.pointSizeF();
    m_lastMousePoint = event->screenPos().toPoint();
}

void TextItem::mouseMoveEvent(QMouseEvent *event)
{
    AbstractGraphItem::mouseMoveEvent(event);
    const QPoint pointer = event->screenPos().toPoint();
    const int a = m_lastMousePoint.x() - pointer.x();
    const int o = m_lastMousePoint.y() - pointer.y();
    const QRectF g = m_geometry;
    const bool corner = m_pressedOnKey && !m_edgeOrBody && (m_left || m_top || m_right || m_bottom);
    if (corner) {
        QSizeF candidate;
        if (m_top && m_left)
            candidate = QSizeF(g.width() + a, g.height() + o);
        else if (m_top && m_right)
            candidate = QSizeF(g.width() - a, g.height() + o);
        else if (m_bottom && m_right)
            candidate = QSizeF(g.width() - a, g.height() - o);
        else
            candidate = QSizeF(g.width() + a, g.height() - o);
        qreal size = m_font.pointSizeF();
        // Each move steps the font by 0.4 points whatever the distance, down when the dragged size
        // would not grow: a 100 x 40 box dragged 3 left at its top-left would be 103 x 40, so the
        // font grows.
        if (candidate.width() * candidate.height() <= g.width() * g.height())
            size = qMax(kSmallestPoint, size - 0.4);
        else
            size = qMin(kLargestPoint, size + 0.4);
        m_font.setPointSizeF(size);
        // Written directly: the font already follows, the width only keeps up with it.
        m_lineWidth = int((size - 8) / 0.7);
        // Laid out again with the new font, which also keeps the old left and bottom.
        calcGeometry(true);
        const QSizeF laid = m_geometry.size();
        const qreal gRight = g.x() + g.width();
        const qreal gBottom = g.y() + g.height();
        QRectF next = m_geometry;
        // The corner opposite the grabbed one stays put; for bottom-right the layout above stands,
        // keeping the left edge and bottom.
        if (m_top && m_left) {
            const int x = int(gRight - laid.width());
            const int y = int(gBottom - laid.height());
            next = QRectF(x, y, int(gRight) - x, int(gBottom) - y);
        } else if (m_top && m_right) {
            const int x = int(g.x());
            const int y = int(gBottom - laid.height());
            next = QRectF(x, y, int(g.x() + laid.width()) - x, int(gBottom) - y);
        } else if (m_bottom && m_left) {
            const int x = int(gRight - laid.width());
            const int y = int(g.y());
            next = QRectF(x, y, int(gRight) - x, int(g.y() + laid.height()) - y);
        }
        m_geometry = next;
        placeBox();
        rebuildKeyPosition();
    } else {
        // A body drag moves the box by the pointer travel, and m_moved keeps the release from
        // recording a size change.
        m_geometry = QRectF(int(g.x() - a), int(g.y() - o), int(g.width()), int(g.height()));
        m_moved = true;
        placeBox();
        rebuildKeyPosition();
    }
    // The linked arrow's tail heads for the new border point.
    updateAttachPoint();
    m_lastMousePoint = pointer;
}

void TextItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A plain click changes nothing and leaves no step in the history.
    if (!m_moved && paintScene() &&
        (m_geometry != m_geometryAtPress || m_font.pointSizeF() != m_pointSizeAtPress))
        paintScene()->undoStack()->push(new TextChange(this, m_font.pointSizeF(), m_geometry,
                                                       m_pointSizeAtPress, m_geometryAtPress));
    // The arrow timer runs on until the tail has reached the box.
    AbstractGraphItem::mouseReleaseEvent(event);
}

void TextItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    setReadOnly(false);
    event->accept();
}
