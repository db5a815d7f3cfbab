#include "editor/zpainterarea.h"

#include "settings/setting.h"

#include <QPainter>
#include <QQuickPaintedItem>

ZPainterArea::ZPainterArea(QQuickItem *parent) : QQuickItem(parent)
{
    setObjectName(QStringLiteral("ZPainterArea"));
    setAcceptedMouseButtons(Qt::AllButtons);
    Setting *settings = Setting::instance();
    m_currentColorX = settings->getValue(QStringLiteral("colorColorLine")).toInt();
    m_currentLineWidth = settings->getValue(QStringLiteral("widthColorLine")).toInt();
}

void ZPainterArea::setBackground(const QImage &background)
{
    m_background = background;
}

void ZPainterArea::setSelectRect(const QRectF &rect)
{
    if (m_selectRect == rect)
        return;
    m_selectRect = rect;
    emit selectRectChanged(rect);
}

void ZPainterArea::setCurrentModule(const QString &name)
{
    const QString next = name == m_currentModule ? QString() : name;
    m_currentModule = next;
    emit currentModuleChanged(next);
}

void ZPainterArea::setCurrentColor(const QColor &color)
{
    if (m_currentColor == color)
        return;
    m_currentColor = color;
    emit currentColorChanged(color);
}

void ZPainterArea::setCurrentColorX(int x)
{
    if (m_currentColorX == x)
        return;
    m_currentColorX = x;
    emit currentColorXChanged(x);
}

void ZPainterArea::setCurrentLineWidth(int width)
{
    if (m_currentLineWidth == width)
        return;
    m_currentLineWidth = width;
    emit currentLineWidthChanged(width);
}

QImage ZPainterArea::renderRect(const QRect &rect, double maxZ, bool antialiasing, bool)
{
    const QRect area = rect.normalized();
    const QSize size{int(width()), int(height())};
    // Cutting first and painting into the cut gives the same pixels as painting over the
    // whole background and cutting afterwards, without copying the whole screen.
    QImage base = m_background;
    if (base.size() / base.devicePixelRatio() != size)
        base = base.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    base.setDevicePixelRatio(1.0);
    QImage result = base.copy(area);

    const QList<QQuickItem *> children = childItems();
    QPainter painter(&result);
    if (antialiasing)
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.translate(-area.topLeft());
    for (QQuickItem *child : qAsConst(children)) {
        auto *item = qobject_cast<QQuickPaintedItem *>(child);
        const QRect box(int(child->x()), int(child->y()), int(child->width()),
                        int(child->height()));
        if (!item || !child->isVisible() || child->z() >= maxZ || !box.intersects(area))
            continue;
        painter.save();
        painter.setBrush(Qt::transparent);
        painter.setPen(Qt::transparent);
        painter.translate(child->x(), child->y());
        item->paint(&painter);
        painter.restore();
    }
    return result;
}
