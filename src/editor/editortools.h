#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVector>

class GraphModule;

// The editor's tools in one table: the name the painter area, the settings and the scenes use,
// the toolbar's picture and tooltip texts, the letter key that picks the tool in an editor
// window, and how the painter area makes its module. The toolbar reads it as the QML
// singleton EditorTools (toolBar()), the key rules through forKey(), the painter area through
// all().
class EditorTools : public QObject
{
    Q_OBJECT

public:
    // In the order the painter area makes its modules.
    enum Id {
        Move,
        Pen,
        Rect,
        Ellipse,
        Line,
        Arrow,
        Text,
        Blur,
        Counter,
        Marker,
        Blackout,
        Ponoram
    };

    struct Tool
    {
        Id id;
        QString name;
        // Place on the toolbar's strip, from the left; -1: no button.
        int button;
        // Picture stem of the toolbar button ("tool_" + icon + ".png").
        QString icon;
        // The letter that picks the tool; 0 for none.
        int key;
        // Tooltip source texts, translated in the toolbar's context.
        const char *title;
        const char *hint;
        const char *hintMac;
        GraphModule *(*create)(QObject *parent);
    };

    using QObject::QObject;

    // Indexed by Id.
    static const QVector<Tool> &all();
    static QString name(Id id);
    static const Tool *find(const QString &name);
    // The tool a plain letter key picks, or empty.
    static QString forKey(int key);

    // The toolbar's buttons from the left, each a map of name, icon, title and sub (source
    // texts, translated by the scene in the context "ToolBar").
    Q_INVOKABLE QVariantList toolBar(bool mac) const;

    // Registers the singleton and the item types every editor scene uses under
    // ZeltoComponent 1.0.
    static void registerQmlTypes();
};
