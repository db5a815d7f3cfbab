#pragma once

#include "editor/items/abstractgraphitem.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class ArrowItem;

// A small multi-line text editor drawn on the capture: caret, keyboard selection, clipboard,
// line breaking at the right edge of the capture selection, an optional white plate behind
// the text and an arrow whose tail stays on the text's box. The geometry is the text
// rectangle; the item's box is that rectangle grown by 5 on every side. A text is edited
// while it has focus; once it loses it, keys move and delete it as a whole until a
// double-click makes it editable again.
class TextItem : public AbstractGraphItem
{
    Q_OBJECT

public:
    explicit TextItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
    void move(qreal x, qreal y) override;
    void rebuildKeyPosition() override;
    void setGeometry(const QRectF &r) override;

    // Undo and redo of a font drag: rectangle and point size as they were, not re-laid out.
    void resize(const QRectF &r, qreal pointSize);
    // Lays the text out again, keeping its left and bottom edges; wrap breaks the line that
    // runs past the right edge of the capture selection.
    void calcGeometry(bool wrap);

    QString getSelectedText() const;
    QString text() const { return m_text; }
    QStringList lines() const { return m_lines; }
    QFont font() const { return m_font; }
    qreal pointSize() const { return m_font.pointSizeF(); }
    // (column, line)
    QPoint cursorPosition() const { return m_cursor; }
    bool hasSelection() const { return m_selectionStart.x() >= 0; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // A text being typed into keeps the keys that would otherwise work the tools.
    bool isEditing() const { return !m_readOnly && hasActiveFocus(); }

    void linkArrow(ArrowItem *arrow);
    ArrowItem *linkedArrow() const;
    QPoint attachPoint() const { return m_attachPoint; }

public slots:
    void updateFlashing();
    void checkFlashing(bool on);
    void updateArrowItem();
    void checkVisible();
    void changeLineWidth(int w);
    void changeColor(const QColor &c);
    void changeCheck(bool checked);
    void arrowPositionChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Whole text and cursor edits; positions count each line break as one character.
    int textPosition(QPoint columnLine) const;
    QPoint columnLineAt(int position) const;
    void setText(const QString &text);
    void insertAtCursor(const QString &inserted);
    void deleteSelection();
    void clearSelection();
    // The selection's first and last point in reading order.
    QPoint selectionFirst() const;
    QPoint selectionLast() const;
    // Columns [a, b) of line selected, false when none.
    bool selectedColumns(int line, int *a, int *b) const;
    void extendSelection(QPoint cursor);
    void handleEditingKey(QKeyEvent *event);
    int lineHeight() const;
    qreal advance(const QString &line, int columns) const;
    // The box is the text rectangle grown by 5.
    void placeBox();
    void updateAttachPoint();
    QRect caretRect() const;

    QString m_text;
    QStringList m_lines{QString()};
    QFont m_font;
    qreal m_textWidth = 25;
    qreal m_textHeight = 10;
    QPoint m_cursor{0, 0};
    QPoint m_selectionStart{-1, -1};
    QPoint m_selectionEnd{-1, -1};
    bool m_readOnly = false;
    bool m_caretPhase = false;
    QTimer m_caretTimer;
    QPointer<ArrowItem> m_arrow;
    QPoint m_attachPoint;
    QTimer m_arrowTimer;
    QRectF m_geometryAtPress;
    qreal m_pointSizeAtPress = 0;
};
