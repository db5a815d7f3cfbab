/*
 * Builds an error box with an optional product banner above a MessageLayout that holds a critical
 * icon, a heading, selectable error text and an OK button. The constructor stores the text and the
 * banner flag, then setupUi() runs init(), which builds the widgets and applies both values
 * through setError() and setShowBaner(). The OK button and Escape go through BasicWindow::close(),
 * which emits closed(). A close from the title bar emits closed() in closeEvent(). A language
 * change retranslates the texts.
 */
#include "windows/errorwidget.h"

#include "windows/messagelayout.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The banner is drawn from the palette and a font, so the box needs no picture resources.
const QColor kBannerColor(0x0b, 0x77, 0xa2);
constexpr int kBannerHeight = 52;

} // namespace

ErrorWidget::ErrorWidget(const QString &text, bool showBanner, QWidget *parent)
    : BasicWindow(parent), m_error(text), m_showBanner(showBanner)
{
    // Runs init() only now, when ErrorWidget is fully built, so the override builds the widgets
    // rather than the empty base init().
    setupUi();
}

void ErrorWidget::init()
{
    setObjectName(QStringLiteral("ErrorWidget"));
    // Above the login window, which stays on top itself.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("lbBanner"));
    // The product name is a wordmark, not a phrase: it reads the same in every language.
    m_banner->setText(QStringLiteral("Zelto"));
    // The banner is 52 px high, a fixed height that does not depend on the font.
    m_banner->setFixedHeight(kBannerHeight);
    // 18 px on the left and right keep the wordmark off the window's edges.
    m_banner->setContentsMargins(18, 0, 18, 0);
    m_banner->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A label does not paint its background by default; without this the Window colour set below
    // would never show.
    m_banner->setAutoFillBackground(true);
    QPalette bannerPalette = m_banner->palette();
    bannerPalette.setColor(QPalette::Window, kBannerColor);
    bannerPalette.setColor(QPalette::WindowText, Qt::white);
    m_banner->setPalette(bannerPalette);
    QFont wordmark = m_banner->font();
    wordmark.setBold(true);
    // Scales the inherited size by 1.8, so a 10 pt font becomes 18 pt.
    wordmark.setPointSizeF(wordmark.pointSizeF() * 1.8);
    m_banner->setFont(wordmark);

    // The helper object lives on the stack. Its labels are already children of this window, and
    // its layouts pass to this window's layout at addLayout() below.
    MessageLayout message(this);
    m_icon = message.icon;
    // Takes the icon size from the style's message-box metric, so it matches the platform's own
    // boxes.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size, size));
    m_heading = message.heading;
    m_text = message.text;
    m_text->setObjectName(QStringLiteral("lbError"));
    // Replaces MessageLayout's mouse-only flag, so the error text can also be selected and copied
    // with the keyboard.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("pbOk"));
    m_ok->setDefault(true);
    message.addButton(m_ok);
    // OK goes through BasicWindow::close(), so closed() is emitted, and the close event that
    // follows is not spontaneous and is not reported again.
    connect(m_ok, &QPushButton::clicked, this, &BasicWindow::close);

    auto *layout = new QVBoxLayout(this);
    // SetFixedSize sizes the window to the layout's hint, so hiding the banner shrinks the box
    // instead of leaving a gap.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    // Zero margins and spacing let the banner reach the window's edges; the message keeps its own
    // margins from MessageLayout.
    layout->setSpacing(0);
    layout->addWidget(m_banner);
    layout->addLayout(message.content);

    // Texts and values are applied only after every label and button exists, because these calls
    // dereference them.
    retranslate();
    setError(m_error);
    setShowBaner(m_showBanner);
    // Focus on the default OK button lets Enter dismiss the box.
    m_ok->setFocus();
}

void ErrorWidget::retranslate()
{
    setWindowTitle(tr("Zelto - Error"));
    m_heading->setText(tr("Error"));
    m_ok->setText(tr("Ok"));
}

void ErrorWidget::setError(const QString &text)
{
    // The text is stored as well as shown, so error() returns it.
    m_error = text;
    m_text->setText(text);
}

void ErrorWidget::setShowBaner(bool show)
{
    m_showBanner = show;
    // Only toggles visibility; the fixed-size layout then recomputes the window's size.
    m_banner->setVisible(show);
}

void ErrorWidget::closeEvent(QCloseEvent *event)
{
    // Closed from the title bar: the owner still has to hear of it to let the box go.
    if (event->spontaneous())
        emit closed();
    BasicWindow::closeEvent(event);
}

void ErrorWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        BasicWindow::keyPressEvent(event);
}

void ErrorWidget::changeEvent(QEvent *event)
{
    // The check keeps retranslate() from running before init() has created the labels it writes
    // to.
    if (event->type() == QEvent::LanguageChange && m_heading)
        retranslate();
    BasicWindow::changeEvent(event);
}
