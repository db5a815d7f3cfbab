#include "windows/messagedialog.h"

#include "windows/messagelayout.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kOk = QStringLiteral("Ok");
const QString kCancel = QStringLiteral("Cancel");

} // namespace

MessageDialog::MessageDialog(QObject *parent) : BasicWindow(qobject_cast<QWidget *>(parent))
{
    // A widget cannot be the child of a plain object, so it follows such an owner's lifetime.
    if (parent && !parent->isWidgetType())
        connect(parent, &QObject::destroyed, this, &QObject::deleteLater);
    setupUi();
}

void MessageDialog::init()
{
    setObjectName(QStringLiteral("MessagePage"));
    setWindowFlags(Qt::Dialog);
    setWindowTitle(tr("Message"));

    MessageLayout message(this);
    m_icon = message.icon;
    m_title = message.heading;
    m_text = message.text;
    m_text->setObjectName(QStringLiteral("lbText"));

    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("pbOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("pbCancel"));
    // The answer that goes ahead sits at the trailing edge, as in our other sheets.
    message.addButton(m_cancel);
    message.addButton(m_ok);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(message.content);

    connect(this, &BasicWindow::dataChanged, this, &MessageDialog::updateCaption);
    // The slot names keep their historical spelling, so they are wired by hand.
    connect(m_ok, &QPushButton::clicked, this, &MessageDialog::on_pbOk_clicked);
    connect(m_cancel, &QPushButton::clicked, this, &MessageDialog::on_pbCancel_clcked);

    setData(kOk, tr("Ok"));
    setData(kCancel, tr("Cancel"));
    setMessage(QString(), QString(), false);
}

void MessageDialog::information(const QString &title, const QString &text)
{
    setMessage(title, text, false);
}

void MessageDialog::questions(const QString &title, const QString &text)
{
    setMessage(title, text, true);
}

void MessageDialog::setMessage(const QString &title, const QString &text, bool question)
{
    m_answered = false;
    setWindowTitle(title.isEmpty() ? tr("Message") : title);
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());

    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    const QIcon icon = style()->standardIcon(
        question ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxInformation, nullptr, this);
    m_icon->setPixmap(icon.pixmap(size, size));

    m_cancel->setVisible(question);
    m_ok->setFocus();
}

void MessageDialog::setButtonName(const QString &name, const QString &caption)
{
    setData(name, caption);
}

void MessageDialog::updateCaption(const QString &name, const QVariant &value)
{
    if (name == kOk)
        m_ok->setText(value.toString());
    else if (name == kCancel)
        m_cancel->setText(value.toString());
}

void MessageDialog::done(int code)
{
    // One answer per question: a second click or a late done() is not news to anyone.
    if (m_answered)
        return;
    m_answered = true;
    emit result(code);
    close();
}

void MessageDialog::on_pbOk_clicked()
{
    done(0);
}

void MessageDialog::on_pbCancel_clcked()
{
    done(1);
}

void MessageDialog::closeEvent(QCloseEvent *event)
{
    // The window manager's close button answers "cancel" and still tells the owner it closed.
    if (event->spontaneous()) {
        if (!m_answered) {
            m_answered = true;
            emit result(1);
        }
        emit closed();
    }
    BasicWindow::closeEvent(event);
}

void MessageDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        done(1);
    else
        BasicWindow::keyPressEvent(event);
}
