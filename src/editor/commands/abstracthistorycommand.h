#pragma once

#include <QUndoCommand>

class AbstractGraphItem;

// One undoable change of one annotation item. Items outlive the stack, so a plain pointer.
class AbstractHistoryCommand : public QUndoCommand
{
public:
    explicit AbstractHistoryCommand(AbstractGraphItem *item, QUndoCommand *parent = nullptr);

    AbstractGraphItem *item() const { return m_item; }

private:
    AbstractGraphItem *m_item;
};
