/*
 * Runs the sign-in and registration window as steps driven by the account object. Next or Enter
 * makes nextCicked() call the check for the account's current status. The account answers through
 * statusAutorizationChanged(), authError() or authFinished, each of which stops the load
 * indicator, shows or hides rows of the form and resizes the window. A network error turns the
 * form into a proxy sheet whose values Next saves, and success turns it into a start page with a
 * drawn tray picture, greeting and avatar. Step texts live outside the form so a language change
 * can rebuild them.
 */
#include "windows/autorizationwidget.h"

#include "account/avatarloader.h"
#include "account/serviceendpoints.h"
#include "common/tracecategories.h"
#include "settings/setting.h"
#include "ui_registrationform.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

// Social icons: a round badge with the network's initials, drawn here rather than shipped.
QPixmap badge(const QString &text, const QColor &color)
{
    // A 36 px square on a transparent ground; the circle is inset 1 px so its antialiased edge is
    // not clipped.
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(pixmap.rect().adjusted(1, 1, -1, -1));
    QFont font = painter.font();
    font.setBold(true);
    // Two-letter labels such as vk get 13 px and single letters 18 px, to fit inside the circle.
    font.setPixelSize(text.size() > 1 ? 13 : 18);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return pixmap;
}

// The welcome picture: a desktop panel with Zelto's tray icon singled out, drawn from the
// icon the tray really shows.
QPixmap panelPicture(const QIcon &icon)
{
    QPixmap pixmap(560, 120);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel(20, 20, 520, 44);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2d, 0x2f, 0x33));
    painter.drawRoundedRect(panel, 6, 6);
    painter.setBrush(QColor(0x5a, 0x5d, 0x63));
    // Four grey squares stand in for other tray icons, at x 350, 384, 418 and 452 of the 560 px
    // canvas, left of the highlighted slot at 490.
    for (int i = 0; i < 4; ++i)
        painter.drawRoundedRect(QRectF(panel.right() - 190 + i * 34, panel.top() + 12, 20, 20), 4,
                                4);
    const QRectF slot(panel.right() - 50, panel.top() + 6, 32, 32);
    painter.setBrush(QColor(0x00, 0x9e, 0xd8));
    // A ring 3 px wider than the slot on each side; a null icon leaves just the ring, and a real
    // one is painted 24 px wide inside it.
    painter.drawEllipse(slot.adjusted(-3, -3, 3, 3));
    if (!icon.isNull())
        icon.paint(&painter, slot.adjusted(4, 4, -4, -4).toRect());
    // An arrow from below up to the icon.
    QPen arrow(QColor(0x00, 0x9e, 0xd8), 3);
    painter.setPen(arrow);
    // The tip lies 10 px under the slot, at (506, 68); the shaft starts at (446, 108), 60 left and
    // 40 down, and two short strokes form the head.
    const QPointF tip(slot.center().x(), slot.bottom() + 10);
    painter.drawLine(tip + QPointF(-60, 40), tip);
    painter.drawLine(tip, tip + QPointF(-12, 3));
    painter.drawLine(tip, tip + QPointF(-3, 12));
    return pixmap;
}

} // namespace

// Defaulted here, where Ui::RegistrationForm is a complete type, as the std::unique_ptr deleter
// requires.
AutorizationWidget::~AutorizationWidget() = default;

AutorizationWidget::AutorizationWidget(Autorization *account, const ServiceEndpoints *endpoints,
                                       const QSystemTrayIcon *trayIcon, QWidget *parent)
    : BasicWindow(parent), m_ui(std::make_unique<Ui::RegistrationForm>()), m_account(account),
      m_endpoints(endpoints), m_trayIcon(trayIcon)
{
    setupUi();
}

void AutorizationWidget::init()
{
    m_ui->setupUi(this);
    // The greeting is set 6 points and the title 4 points larger than the form's font, and the
    // title is also bold.
    QFont helloFont = m_ui->lbHelloText->font();
    helloFont.setPointSize(helloFont.pointSize() + 6);
    m_ui->lbHelloText->setFont(helloFont);
    QFont titleFont = m_ui->lbTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 4);
    m_ui->lbTitle->setFont(titleFont);
    setRecoveryLink();

    // Social badges: the network's initials on its colour, drawn rather than shipped.
    const QList<QPair<QLabel *, QPair<QString, QColor>>> badges = {
        {m_ui->tbFb, {QStringLiteral("f"), QColor(0x3b5998)}},
        {m_ui->tbTw, {QStringLiteral("t"), QColor(0x1da1f2)}},
        {m_ui->tbVk, {QStringLiteral("vk"), QColor(0x4c75a3)}},
        {m_ui->tbOd, {QStringLiteral("ok"), QColor(0xee8208)}}};
    // Each badge label gets this window as its event filter, so a click on it reaches
    // eventFilter() and opens that network.
    for (const auto &item : badges) {
        item.first->setPixmap(badge(item.second.first, item.second.second));
        item.first->installEventFilter(this);
    }

    // Starts in the e-mail step with the proxy sheet, later rows, error labels, loader, back
    // button, avatar and start page hidden, at the same 400x290 size that
    // statusAutorizationChanged() uses for that step.
    for (QWidget *widget :
         {m_ui->wProxySetting, static_cast<QWidget *>(m_ui->lbEmailError), m_ui->passwordWidget,
          m_ui->confirmWidget, m_ui->startWidget, static_cast<QWidget *>(m_ui->lbProgressLoad),
          static_cast<QWidget *>(m_ui->pbBack), static_cast<QWidget *>(m_ui->lbAvatar),
          static_cast<QWidget *>(m_ui->lbPasswordError),
          static_cast<QWidget *>(m_ui->lbConfirmError)})
        widget->hide();
    setWindowSize(400, 290);
    // Filtered so that Return or Enter in any of the three fields acts like Next.
    for (QLineEdit *edit : {m_ui->leEmail, m_ui->lePassword, m_ui->leConfirmPassword})
        edit->installEventFilter(this);

    // The account's signals drive every later change of step.
    connect(m_account, &Autorization::authFinished, this, &AutorizationWidget::authFinish);
    connect(m_account, &Autorization::statusAutorizationChanged, this,
            &AutorizationWidget::statusAutorizationChanged);
    connect(m_account, &Autorization::authError, this, &AutorizationWidget::authError);
    m_avatarLoader = new AvatarLoader(this);
    connect(m_avatarLoader, &AvatarLoader::avatarLoaded, this, &AutorizationWidget::avatarReady);
    connect(Setting::instance(), &Setting::userAvatarChanges, this,
            &AutorizationWidget::userAvatarChanges);
    connect(Setting::instance(), &Setting::userNameChanges, this,
            &AutorizationWidget::userNameChanges);
    connect(m_ui->pbNext, &QPushButton::clicked, this, &AutorizationWidget::nextCicked);
    connect(m_ui->pbBack, &QPushButton::clicked, this, &AutorizationWidget::backClicked);
    connect(m_ui->pbStartButton, &QPushButton::clicked, this,
            &AutorizationWidget::pbStartButtonClicked);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
}

void AutorizationWidget::setWindowSize(int width, int height)
{
    setWidth(width);
    setHeight(height);
}

void AutorizationWidget::nextCicked()
{
    qCDebug(lcAccount) << "void AutorizationWidget::nextCicked()";
    // Proxy values are written only from the proxy step, when the user confirms it there.
    const bool proxyStep = m_ui->wProxySetting->isVisible();
    // Shown before the request; the handler of the account's answer hides it again.
    startLoadAnimation();
    m_ui->wProxySetting->hide();
    m_ui->lbEmailError->hide();
    m_ui->lbPasswordError->hide();
    m_ui->lbConfirmError->hide();
    m_ui->wLogin->show();
    m_ui->widgetSocialNet->show();
    // The account's current status, not the visible form, decides which check Next starts.
    switch (m_account->statusAutorization()) {
    case Autorization::CheckPassword:
        m_account->checkPassword(m_ui->leEmail->text(), m_ui->lePassword->text());
        break;
    case Autorization::CheckRegistration:
        m_account->checkRegistration(m_ui->leEmail->text(), m_ui->lePassword->text(),
                                     m_ui->leConfirmPassword->text());
        break;
    case Autorization::InternetError: {
        if (!proxyStep) {
            // A failure from before this window showed: the e-mail step is what is on screen.
            m_account->resetAutorization();
            m_account->checkEmail(m_ui->leEmail->text());
            break;
        }
        Setting *settings = Setting::instance();
        // Host and port are trimmed; the user name and password are kept as typed.
        settings->setValue(QStringLiteral("proxy_host"), m_ui->leProxyHost->text().trimmed());
        settings->setValue(QStringLiteral("proxy_port"), m_ui->leProxyPort->text().trimmed());
        settings->setValue(QStringLiteral("proxy_user"), m_ui->leProxyLogin->text());
        // Stored encrypted, as the proxy sheet stores it.
        settings->setValue(QStringLiteral("proxy_password"), m_ui->leProxyPassword->text(), true);
        m_proxyStep = false;
        m_ui->lbTitle->setText(QStringLiteral("Enter to Zelto"));
        m_ui->wProxySetting->hide();
        m_ui->wLogin->show();
        // After saving, the login form returns and the account is reset for a new attempt.
        m_account->resetAutorization();
        setHeight(350);
        break;
    }
    case Autorization::CheckEmail:
    case Autorization::NoneAuth:
        m_account->checkEmail(m_ui->leEmail->text());
        break;
    // Any other status starts no check.
    default:
        break;
    }
}

void AutorizationWidget::setRecoveryLink()
{
    // Builds a link to the recovery page on the auth host, translated in the form's own context;
    // changeEvent() rebuilds it after retranslateUi().
    m_ui->lbRecoveryPassword->setText(
        QStringLiteral("<a href=\"https://%1/accounts/recovery\" style=\"color: #009ed8; "
                       "text-decoration: none;\">%2</a>")
            .arg(m_endpoints->hostUrlAuth(),
                 QCoreApplication::translate("RegistrationForm", "Recovery password")));
}

void AutorizationWidget::applyStepTexts()
{
    // The proxy sheet overrides only the title and leaves the step texts as they were.
    if (m_proxyStep) {
        m_ui->lbTitle->setText(tr("Proxy settings"));
        return;
    }
    // Registration gets its own title and hint, and every other step uses the sign-in wording.
    const bool registration = m_step == Autorization::CheckRegistration;
    m_ui->lbTitle->setText(registration ? tr("Zelto registration") : tr("Enter to zelto"));
    m_ui->lbAuthMessage->setText(
        registration ? tr("You can also log in using your account on the social networks")
                     : tr("Login in using one of the social network, or enter the username and "
                          "password from zelto"));
    // Next is labelled for the check it starts, and any other step keeps the current label.
    switch (m_step) {
    case Autorization::CheckEmail:
    case Autorization::NoneAuth:
        m_ui->pbNext->setText(tr("Next"));
        break;
    case Autorization::CheckPassword:
        m_ui->pbNext->setText(tr("Enter"));
        break;
    case Autorization::CheckRegistration:
        m_ui->pbNext->setText(tr("Registration"));
        break;
    default:
        break;
    }
}

void AutorizationWidget::applyStartTexts()
{
    m_ui->lbStartImage->setToolTip(
        tr("Zelto lives in the tray: click its icon to capture the screen."));
    m_ui->lbStartHint->setText(
        tr("Zelto lives in the tray: click its icon to capture the screen."));
    // Reapplies the greeting, which an empty account name leaves unchanged.
    userNameChanges(m_account->name());
}

void AutorizationWidget::changeEvent(QEvent *event)
{
    BasicWindow::changeEvent(event);
    // The form is built on first show; a language change before that has nothing to redo.
    if (event->type() != QEvent::LanguageChange || !m_ui->lbTitle)
        return;
    // retranslateUi() restores the form's built-in texts, so the link and the step and start texts
    // must be set again after it.
    m_ui->retranslateUi(this);
    setRecoveryLink();
    applyStepTexts();
    applyStartTexts();
}

void AutorizationWidget::backClicked()
{
    // Both password fields are emptied before the reset so nothing typed carries over to the next
    // attempt.
    m_ui->lePassword->clear();
    m_ui->leConfirmPassword->clear();
    m_account->resetAutorization();
}

void AutorizationWidget::pbStartButtonClicked()
{
    emit startUsing();
}

void AutorizationWidget::authFinish()
{
    stopLoadAnimation();
    // Sets the start page size, then centres the window on the primary screen's full geometry: a
    // 636x360 window on a 1920x1080 screen at the origin goes to (642, 360).
    setWindowSize(636, 360);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + area.width() / 2 - width() / 2,
             area.y() + area.height() / 2 - height() / 2);
    }
    m_ui->startWidget->show();
    m_ui->regWidget->hide();
    // The picture uses whatever icon the tray shows now, or none when there is no tray icon.
    m_ui->lbStartImage->setPixmap(panelPicture(m_trayIcon ? m_trayIcon->icon() : QIcon()));
    applyStartTexts();
    // Lets the pending show, resize and paint events run before returning.
    QCoreApplication::processEvents();
}

void AutorizationWidget::statusAutorizationChanged(Autorization::StatusAutorization step)
{
    stopLoadAnimation();
    // m_step is what applyStepTexts() reads, now and on a later language change.
    m_step = step;
    // Any status answer from the account ends the proxy sheet.
    m_proxyStep = false;
    applyStepTexts();
    m_ui->pbBack->hide();
    switch (step) {
    // Back to the bare e-mail step, with every later row and error hidden and the size reset.
    case Autorization::CheckEmail:
    case Autorization::NoneAuth:
        m_ui->startWidget->hide();
        m_ui->regWidget->show();
        m_ui->wLogin->show();
        m_ui->widgetSocialNet->show();
        for (QWidget *widget : {m_ui->wProxySetting, static_cast<QWidget *>(m_ui->lbEmailError),
                                static_cast<QWidget *>(m_ui->lbPasswordError),
                                static_cast<QWidget *>(m_ui->lbConfirmError), m_ui->passwordWidget,
                                m_ui->confirmWidget})
            widget->hide();
        m_ui->lbRecoveryPassword->show();
        m_ui->leEmail->setFocus();
        setWindowSize(400, 290);
        break;
    // Later steps only add rows, so each taller height fits what is shown: 370 with the password
    // row, 400 with password and confirm rows.
    case Autorization::CheckPassword:
        m_ui->pbBack->show();
        m_ui->passwordWidget->show();
        m_ui->lePassword->setFocus();
        setHeight(370);
        break;
    case Autorization::CheckRegistration:
        m_ui->pbBack->show();
        m_ui->lbRecoveryPassword->hide();
        m_ui->passwordWidget->show();
        m_ui->confirmWidget->show();
        m_ui->lePassword->setFocus();
        setHeight(400);
        break;
    // While connectivity is checked, only the height changes.
    case Autorization::CheckInternetAccess:
        setHeight(350);
        break;
    default:
        break;
    }
}

void AutorizationWidget::authError(const QString &kind, const QString &message)
{
    qCDebug(lcAccount) << "AutorizationWidget::authError" << kind << message;
    stopLoadAnimation();
    // The kind picks the error label under the matching field; an unknown kind only stops the
    // indicator.
    if (kind == QLatin1String("email")) {
        m_ui->lbEmailError->setText(message);
        m_ui->lbEmailError->show();
    } else if (kind == QLatin1String("password")) {
        m_ui->lbPasswordError->setText(message);
        m_ui->lbPasswordError->show();
    } else if (kind == QLatin1String("confirm")) {
        m_ui->lbConfirmError->setText(message);
        m_ui->lbConfirmError->show();
    } else if (kind == QLatin1String("internet")) {
        // The flag switches the title to the proxy sheet, and the sheet's visibility is what
        // nextCicked() takes as the proxy step.
        m_proxyStep = true;
        applyStepTexts();
        m_ui->wProxySetting->show();
        m_ui->wLogin->hide();
        m_ui->widgetSocialNet->hide();
        setHeight(350);
    }
}

void AutorizationWidget::userNameChanges(const QString &name)
{
    // An empty name keeps the previous greeting.
    if (!name.isEmpty())
        m_ui->lbHelloText->setText(tr("Wellcome to Zelto,") + QLatin1Char('\n') + name +
                                   QLatin1Char('!'));
}

void AutorizationWidget::userAvatarChanges(const QString &url)
{
    // The picture arrives later through avatarReady().
    m_avatarLoader->load(url);
}

void AutorizationWidget::avatarReady(const QImage &avatar)
{
    m_ui->lbAvatar->setPixmap(QPixmap::fromImage(avatar));
    // The avatar label stays hidden until a picture has loaded.
    m_ui->lbAvatar->show();
}

void AutorizationWidget::startLoadAnimation()
{
    m_ui->lbProgressLoad->show();
}

void AutorizationWidget::stopLoadAnimation()
{
    m_ui->lbProgressLoad->hide();
}

bool AutorizationWidget::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (object == m_ui->tbFb || object == m_ui->tbTw || object == m_ui->tbVk ||
            object == m_ui->tbOd) {
            if (object == m_ui->tbFb)
                m_account->openFbUrl();
            else if (object == m_ui->tbTw)
                m_account->openTwitterUrl();
            else if (object == m_ui->tbVk)
                m_account->openVkUrl();
            else
                m_account->openOdnoklasnikiUrl();
            // The click is consumed so the label does nothing more with it.
            return true;
        }
    } else if (event->type() == QEvent::KeyPress &&
               (object == m_ui->leEmail || object == m_ui->lePassword ||
                object == m_ui->leConfirmPassword)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and keypad Enter both submit, and the key press still goes on to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            nextCicked();
    }
    return BasicWindow::eventFilter(object, event);
}
