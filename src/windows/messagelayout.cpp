/*
 * Creates the shared labels as children of the owner and nests their layouts: the icon beside a
 * column of heading, text and stretch, then a button row, all inside content. The layouts have no
 * parent until the box adds content to its own layout.
 */
#include "windows/messagelayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MessageLayout::MessageLayout(QWidget *owner)
    : icon(new QLabel(owner)), heading(new QLabel(owner)), text(new QLabel(owner)),
      buttons(new QHBoxLayout), content(new QVBoxLayout)
{
    icon->setObjectName(QStringLiteral("lbIcon"));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    heading->setObjectName(QStringLiteral("lbTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    // The heading is 1.15 times the base size, so 10 pt becomes 11.5 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);

    // Texts come from servers too: never let them pass for markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The text is kept between 300 and 420 px wide, so long messages wrap instead of widening the
    // box.
    text->setMinimumWidth(300);
    text->setMaximumWidth(420);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(heading);
    texts->addWidget(text);
    texts->addStretch();

    auto *message = new QHBoxLayout;
    message->setSpacing(14);
    message->addWidget(icon);
    // Stretch factor 1 gives the text column all the spare width while the icon keeps its size.
    message->addLayout(texts, 1);

    // The leading stretch pushes the buttons that addButton() appends to the trailing edge, in the
    // order they are added.
    buttons->addStretch();

    content->setContentsMargins(16, 16, 16, 12);
    content->setSpacing(16);
    content->addLayout(message);
    content->addLayout(buttons);
}

void MessageLayout::addButton(QPushButton *button)
{
    // An auto-default button takes Enter while it has focus.
    button->setAutoDefault(true);
    buttons->addWidget(button);
}
