#pragma once

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The layout our message and error boxes share: an icon beside a bold heading and a wrapped
// text, and a row of buttons at the trailing edge. The box adds `content` to its own layout
// and its buttons to `buttons` (in order, after the stretch).
class MessageLayout
{
public:
    explicit MessageLayout(QWidget *owner);

    void addButton(QPushButton *button);

    QLabel *icon;
    QLabel *heading;
    QLabel *text;
    QHBoxLayout *buttons;
    QVBoxLayout *content;
};
