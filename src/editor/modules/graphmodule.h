#pragma once

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

class AbstractGraphItem;
class ZPainterArea;

// A tool of the editor: turns the press, drag and release on the painter area into an item.
class GraphModule : public QObject
{
    Q_OBJECT

public:
    GraphModule(const QString &name, QObject *parent = nullptr);

    QString name() const { return m_name; }

    // What the tool knows about itself: the setting that keeps its line width, the cursor
    // over the drawing surface, and whether dragging it changes the blackout veil.
    virtual QString widthSettingKey() const { return QStringLiteral("widthColorLine"); }
    virtual QCursor cursor() const;
    virtual bool shapesVeil() const { return false; }

    virtual void beginPaintItem(ZPainterArea *area, QPoint point) = 0;
    virtual void paintItem(ZPainterArea *area, QPoint point) = 0;
    virtual void endPaintItem(ZPainterArea *area, QPoint point) = 0;

    // Gives a new item focus, a z on top and the area's current drawing settings.
    void createItem(AbstractGraphItem *item, ZPainterArea *area);
    // Records a finished item; Control held alone fills it.
    void addTostorage(AbstractGraphItem *item, ZPainterArea *area);
    AbstractGraphItem *lastItem() const;
    QList<AbstractGraphItem *> storedItems() const { return m_items; }

public slots:
    void itemChecked(bool checked);

signals:
    void currentItemChange(AbstractGraphItem *item);
    void updateBlackoutArea();

protected:
    QString m_name;
    QList<AbstractGraphItem *> m_items;
    QPoint m_startPoint;
    AbstractGraphItem *m_item = nullptr;
};
