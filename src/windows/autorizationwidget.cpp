#include "windows/autorizationwidget.h"

#include "account/serviceendpoints.h"
#include "common/apppaths.h"
#include "common/tlstrust.h"
#include "common/tracecategories.h"
#include "settings/setting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

const char kErrorStyle[] = "color: #cf0a4b;";
constexpr int kMaxAvatarBytes = 4 * 1024 * 1024;

QString formText(const char *text)
{
    return QCoreApplication::translate("RegistrationForm", text);
}

// Social icons: a round badge with the network's initials, drawn here rather than shipped.
QPixmap badge(const QString &text, const QColor &color)
{
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(pixmap.rect().adjusted(1, 1, -1, -1));
    QFont font = painter.font();
    font.setBold(true);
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
    for (int i = 0; i < 4; ++i)
        painter.drawRoundedRect(QRectF(panel.right() - 190 + i * 34, panel.top() + 12, 20, 20), 4,
                                4);
    const QRectF slot(panel.right() - 50, panel.top() + 6, 32, 32);
    painter.setBrush(QColor(0x00, 0x9e, 0xd8));
    painter.drawEllipse(slot.adjusted(-3, -3, 3, 3));
    if (!icon.isNull())
        icon.paint(&painter, slot.adjusted(4, 4, -4, -4).toRect());
    // An arrow from below up to the icon.
    QPen arrow(QColor(0x00, 0x9e, 0xd8), 3);
    painter.setPen(arrow);
    const QPointF tip(slot.center().x(), slot.bottom() + 10);
    painter.drawLine(tip + QPointF(-60, 40), tip);
    painter.drawLine(tip, tip + QPointF(-12, 3));
    painter.drawLine(tip, tip + QPointF(-3, 12));
    return pixmap;
}

QWidget *fieldRow(QWidget *parent, QLabel *label, QLineEdit *edit)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    label->setMinimumWidth(140);
    layout->addWidget(label);
    layout->addWidget(edit, 1);
    return row;
}

} // namespace

AutorizationWidget::AutorizationWidget(Autorization *account, const ServiceEndpoints *endpoints,
                                       const QSystemTrayIcon *trayIcon, QWidget *parent)
    : BasicWindow(parent), m_account(account), m_endpoints(endpoints), m_trayIcon(trayIcon)
{
    setupUi();
}

QLabel *AutorizationWidget::errorLabel()
{
    auto *label = new QLabel(this);
    label->setStyleSheet(QLatin1String(kErrorStyle));
    label->setWordWrap(true);
    return label;
}

QLabel *AutorizationWidget::socialIcon(const QString &name, const QString &text,
                                       const QColor &color)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setPixmap(badge(text, color));
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    return label;
}

void AutorizationWidget::init()
{
    setObjectName(QStringLiteral("RegistrationForm"));
    setWindowTitle(QStringLiteral("Zelto"));
    auto *root = new QVBoxLayout(this);

    // Welcome screen.
    startWidget = new QWidget(this);
    auto *startLayout = new QVBoxLayout(startWidget);
    auto *helloRow = new QHBoxLayout;
    lbAvatar = new QLabel(startWidget);
    lbAvatar->setFixedSize(64, 64);
    lbAvatar->setScaledContents(true);
    lbAvatar->hide();
    lbHelloText = new QLabel(formText("Welcome to Zelto!"), startWidget);
    QFont helloFont = lbHelloText->font();
    helloFont.setPointSize(helloFont.pointSize() + 6);
    lbHelloText->setFont(helloFont);
    helloRow->addWidget(lbAvatar);
    helloRow->addWidget(lbHelloText, 1);
    startLayout->addLayout(helloRow);
    lbStartImage = new QLabel(startWidget);
    lbStartImage->setAlignment(Qt::AlignCenter);
    lbStartImage->setWordWrap(true);
    startLayout->addWidget(lbStartImage, 1);
    lbStartHint = new QLabel(startWidget);
    lbStartHint->setAlignment(Qt::AlignCenter);
    lbStartHint->setWordWrap(true);
    startLayout->addWidget(lbStartHint);
    pbStartButton = new QPushButton(formText("Start use zelto"), startWidget);
    startLayout->addWidget(pbStartButton, 0, Qt::AlignRight);
    root->addWidget(startWidget);

    // Login and registration.
    regWidget = new QWidget(this);
    auto *reg = new QVBoxLayout(regWidget);
    reg->setContentsMargins(0, 0, 0, 0);
    lbTitle = new QLabel(formText("Enter to zelto"), regWidget);
    QFont titleFont = lbTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 4);
    lbTitle->setFont(titleFont);
    reg->addWidget(lbTitle);
    lbAuthMessage = new QLabel(
        formText("Login in using one of the social network, or enter the username and password "
                 "from zelto"),
        regWidget);
    lbAuthMessage->setWordWrap(true);
    reg->addWidget(lbAuthMessage);

    wProxySetting = new QWidget(regWidget);
    auto *proxy = new QGridLayout(wProxySetting);
    proxy->setContentsMargins(0, 0, 0, 0);
    leProxyHost = new QLineEdit(wProxySetting);
    leProxyPort = new QLineEdit(wProxySetting);
    leProxyLogin = new QLineEdit(wProxySetting);
    leProxyPassword = new QLineEdit(wProxySetting);
    leProxyPassword->setEchoMode(QLineEdit::Password);
    const QList<QPair<const char *, QLineEdit *>> proxyRows = {{"Host", leProxyHost},
                                                               {"Port", leProxyPort},
                                                               {"Login", leProxyLogin},
                                                               {"Password", leProxyPassword}};
    int row = 0;
    for (const auto &item : proxyRows) {
        proxy->addWidget(new QLabel(formText(item.first), wProxySetting), row, 0);
        proxy->addWidget(item.second, row++, 1);
    }
    auto *proxyHint = new QLabel(formText("Try set a proxy settings"), wProxySetting);
    proxyHint->setStyleSheet(QLatin1String(kErrorStyle));
    proxy->addWidget(proxyHint, row, 0, 1, 2);
    reg->addWidget(wProxySetting);

    wLogin = new QWidget(regWidget);
    auto *login = new QVBoxLayout(wLogin);
    login->setContentsMargins(0, 0, 0, 0);
    leEmail = new QLineEdit(wLogin);
    login->addWidget(fieldRow(wLogin, new QLabel(formText("E-mail")), leEmail));
    lbEmailError = errorLabel();
    login->addWidget(lbEmailError);

    passwordWidget = new QWidget(wLogin);
    auto *password = new QVBoxLayout(passwordWidget);
    password->setContentsMargins(0, 0, 0, 0);
    lePassword = new QLineEdit(passwordWidget);
    lePassword->setEchoMode(QLineEdit::Password);
    password->addWidget(fieldRow(passwordWidget, new QLabel(formText("Password")), lePassword));
    lbPasswordError = errorLabel();
    password->addWidget(lbPasswordError);
    lbRecoveryPassword = new QLabel(passwordWidget);
    lbRecoveryPassword->setText(
        QStringLiteral("<a href=\"https://%1/accounts/recovery\" style=\"color: #009ed8; "
                       "text-decoration: none;\">%2</a>")
            .arg(m_endpoints->hostUrlAuth(), formText("Recovery password")));
    lbRecoveryPassword->setOpenExternalLinks(true);
    password->addWidget(lbRecoveryPassword, 0, Qt::AlignRight);
    login->addWidget(passwordWidget);

    confirmWidget = new QWidget(wLogin);
    auto *confirm = new QVBoxLayout(confirmWidget);
    confirm->setContentsMargins(0, 0, 0, 0);
    leConfirmPassword = new QLineEdit(confirmWidget);
    leConfirmPassword->setEchoMode(QLineEdit::Password);
    confirm->addWidget(
        fieldRow(confirmWidget, new QLabel(formText("Confirm password")), leConfirmPassword));
    lbConfirmError = errorLabel();
    confirm->addWidget(lbConfirmError);
    login->addWidget(confirmWidget);
    reg->addWidget(wLogin);

    widgetSocialNet = new QWidget(regWidget);
    auto *social = new QHBoxLayout(widgetSocialNet);
    social->setContentsMargins(0, 0, 0, 0);
    tbFb = socialIcon(QStringLiteral("tbFb"), QStringLiteral("f"), QColor(0x3b5998));
    tbTw = socialIcon(QStringLiteral("tbTw"), QStringLiteral("t"), QColor(0x1da1f2));
    tbVk = socialIcon(QStringLiteral("tbVk"), QStringLiteral("vk"), QColor(0x4c75a3));
    tbOd = socialIcon(QStringLiteral("tbOd"), QStringLiteral("ok"), QColor(0xee8208));
    for (QLabel *icon : {tbFb, tbTw, tbVk, tbOd})
        social->addWidget(icon);
    social->addStretch(1);
    reg->addWidget(widgetSocialNet);
    reg->addStretch(1);
    root->addWidget(regWidget);

    auto *buttons = new QHBoxLayout;
    lbProgressLoad = new QProgressBar(this);
    lbProgressLoad->setRange(0, 0);
    lbProgressLoad->setMaximumWidth(90);
    lbProgressLoad->setTextVisible(false);
    buttons->addWidget(lbProgressLoad);
    buttons->addStretch(1);
    pbBack = new QPushButton(formText("Back"), this);
    pbNext = new QPushButton(formText("Next"), this);
    pbNext->setDefault(true);
    buttons->addWidget(pbBack);
    buttons->addWidget(pbNext);
    // The buttons belong to the login steps, not to the welcome screen.
    reg->addLayout(buttons);

    for (QWidget *widget :
         {static_cast<QWidget *>(wProxySetting), static_cast<QWidget *>(lbEmailError),
          passwordWidget, confirmWidget, startWidget, static_cast<QWidget *>(lbProgressLoad),
          static_cast<QWidget *>(pbBack)})
        widget->hide();
    lbPasswordError->hide();
    lbConfirmError->hide();
    // The form's names, so tests and style sheets can find the parts.
    const QList<QPair<QWidget *, const char *>> names = {{startWidget, "startWidget"},
                                                         {lbStartImage, "lbStartImage"},
                                                         {lbHelloText, "lbHelloText"},
                                                         {lbAvatar, "lbAvatar"},
                                                         {pbStartButton, "pbStartButton"},
                                                         {regWidget, "regWidget"},
                                                         {lbTitle, "lbTitle"},
                                                         {lbAuthMessage, "lbAuthMessage"},
                                                         {wProxySetting, "wProxySetting"},
                                                         {leProxyHost, "leProxyHost"},
                                                         {leProxyPort, "leProxyPort"},
                                                         {leProxyLogin, "leProxyLogin"},
                                                         {leProxyPassword, "leProxyPassword"},
                                                         {wLogin, "wLogin"},
                                                         {leEmail, "leEmail"},
                                                         {lbEmailError, "lbEmailError"},
                                                         {passwordWidget, "passwordWidget"},
                                                         {lePassword, "lePassword"},
                                                         {lbPasswordError, "lbPasswordError"},
                                                         {lbRecoveryPassword, "lbRecoveryPassword"},
                                                         {confirmWidget, "confirmWidget"},
                                                         {leConfirmPassword, "leConfirmPassword"},
                                                         {lbConfirmError, "lbConfirmError"},
                                                         {widgetSocialNet, "widgetSocialNet"},
                                                         {lbProgressLoad, "lbProgressLoad"},
                                                         {pbNext, "pbNext"},
                                                         {pbBack, "pbBack"}};
    for (const auto &name : names)
        name.first->setObjectName(QLatin1String(name.second));
    setWindowSize(400, 290);
    for (QLineEdit *edit : {leEmail, lePassword, leConfirmPassword})
        edit->installEventFilter(this);

    connect(m_account, &Autorization::authFinished, this, &AutorizationWidget::authFinish);
    connect(m_account, &Autorization::statusAutorizationChanged, this,
            &AutorizationWidget::statusAutorizationChanged);
    connect(m_account, &Autorization::authError, this, &AutorizationWidget::authError);
    connect(Setting::instance(), &Setting::userAvatarChanges, this,
            &AutorizationWidget::userAvatarChanges);
    connect(Setting::instance(), &Setting::userNameChanges, this,
            &AutorizationWidget::userNameChanges);
    connect(pbNext, &QPushButton::clicked, this, &AutorizationWidget::nextCicked);
    connect(pbBack, &QPushButton::clicked, this, &AutorizationWidget::backClicked);
    connect(pbStartButton, &QPushButton::clicked, this, &AutorizationWidget::pbStartButtonClicked);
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
    const bool proxyStep = wProxySetting->isVisible();
    startLoadAnimation();
    wProxySetting->hide();
    lbEmailError->hide();
    lbPasswordError->hide();
    lbConfirmError->hide();
    wLogin->show();
    widgetSocialNet->show();
    switch (m_account->statusAutorization()) {
    case Autorization::CheckPassword:
        m_account->checkPassword(leEmail->text(), lePassword->text());
        break;
    case Autorization::CheckRegistration:
        m_account->checkRegistration(leEmail->text(), lePassword->text(),
                                     leConfirmPassword->text());
        break;
    case Autorization::InternetError: {
        if (!proxyStep) {
            // A failure from before this window showed: the e-mail step is what is on screen.
            m_account->resetAutorization();
            m_account->checkEmail(leEmail->text());
            break;
        }
        Setting *settings = Setting::instance();
        settings->setValue(QStringLiteral("proxy_host"), leProxyHost->text().trimmed());
        settings->setValue(QStringLiteral("proxy_port"), leProxyPort->text().trimmed());
        settings->setValue(QStringLiteral("proxy_user"), leProxyLogin->text());
        // Stored encrypted, as the proxy sheet stores it.
        settings->setValue(QStringLiteral("proxy_password"), leProxyPassword->text(), true);
        lbTitle->setText(QStringLiteral("Enter to Zelto"));
        wProxySetting->hide();
        wLogin->show();
        m_account->resetAutorization();
        setHeight(350);
        break;
    }
    case Autorization::CheckEmail:
    case Autorization::NoneAuth:
        m_account->checkEmail(leEmail->text());
        break;
    default:
        break;
    }
}

void AutorizationWidget::backClicked()
{
    lePassword->clear();
    leConfirmPassword->clear();
    m_account->resetAutorization();
}

void AutorizationWidget::pbStartButtonClicked()
{
    emit startUsing();
}

void AutorizationWidget::authFinish()
{
    stopLoadAnimation();
    setWindowSize(636, 360);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + area.width() / 2 - width() / 2,
             area.y() + area.height() / 2 - height() / 2);
    }
    startWidget->show();
    regWidget->hide();
    lbStartImage->setPixmap(panelPicture(m_trayIcon ? m_trayIcon->icon() : QIcon()));
    lbStartImage->setToolTip(tr("Zelto lives in the tray: click its icon to capture the screen."));
    lbStartHint->setText(tr("Zelto lives in the tray: click its icon to capture the screen."));
    userNameChanges(m_account->name());
    QCoreApplication::processEvents();
}

void AutorizationWidget::statusAutorizationChanged(Autorization::StatusAutorization step)
{
    stopLoadAnimation();
    lbTitle->setText(tr("Enter to zelto"));
    lbAuthMessage->setText(
        tr("Login in using one of the social network, or enter the username and password from "
           "zelto"));
    pbBack->hide();
    switch (step) {
    case Autorization::CheckEmail:
    case Autorization::NoneAuth:
        startWidget->hide();
        regWidget->show();
        wLogin->show();
        widgetSocialNet->show();
        for (QWidget *widget :
             {wProxySetting, static_cast<QWidget *>(lbEmailError),
              static_cast<QWidget *>(lbPasswordError), static_cast<QWidget *>(lbConfirmError),
              passwordWidget, confirmWidget})
            widget->hide();
        lbRecoveryPassword->show();
        leEmail->setFocus();
        setWindowSize(400, 290);
        pbNext->setText(tr("Next"));
        break;
    case Autorization::CheckPassword:
        pbBack->show();
        passwordWidget->show();
        lePassword->setFocus();
        setHeight(370);
        pbNext->setText(tr("Enter"));
        break;
    case Autorization::CheckRegistration:
        lbTitle->setText(tr("Zelto registration"));
        lbAuthMessage->setText(tr("You can also log in using your account on the social networks"));
        pbBack->show();
        lbRecoveryPassword->hide();
        passwordWidget->show();
        confirmWidget->show();
        lePassword->setFocus();
        setHeight(400);
        pbNext->setText(tr("Registration"));
        break;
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
    if (kind == QLatin1String("email")) {
        lbEmailError->setText(message);
        lbEmailError->show();
    } else if (kind == QLatin1String("password")) {
        lbPasswordError->setText(message);
        lbPasswordError->show();
    } else if (kind == QLatin1String("confirm")) {
        lbConfirmError->setText(message);
        lbConfirmError->show();
    } else if (kind == QLatin1String("internet")) {
        lbTitle->setText(tr("Proxy settings"));
        wProxySetting->show();
        wLogin->hide();
        widgetSocialNet->hide();
        setHeight(350);
    }
}

void AutorizationWidget::userNameChanges(const QString &name)
{
    if (!name.isEmpty())
        lbHelloText->setText(tr("Wellcome to Zelto,") + QLatin1Char('\n') + name +
                             QLatin1Char('!'));
}

void AutorizationWidget::userAvatarChanges(const QString &url)
{
    const QUrl address(url);
    if (address.scheme() != QLatin1String("https"))
        return;
    if (!m_avatarManager) {
        m_avatarManager = new QNetworkAccessManager(this);
        connect(m_avatarManager, &QNetworkAccessManager::finished, this,
                &AutorizationWidget::avatarReady);
    }
    QNetworkRequest request(address);
    request.setSslConfiguration(TlsTrust::sslConfiguration());
    request.setTransferTimeout(30000);
    // Redirects are followed by Qt, a few at most, never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    m_avatarManager->get(request);
}

void AutorizationWidget::avatarReady(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QByteArray data = reply->read(kMaxAvatarBytes);
    QPixmap avatar;
    if (!avatar.loadFromData(data))
        return;
    QFile file(appDataPath + QStringLiteral("avatar.jpg"));
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    lbAvatar->setPixmap(avatar);
    lbAvatar->show();
}

void AutorizationWidget::startLoadAnimation()
{
    lbProgressLoad->show();
}

void AutorizationWidget::stopLoadAnimation()
{
    lbProgressLoad->hide();
}

bool AutorizationWidget::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (object == tbFb || object == tbTw || object == tbVk || object == tbOd) {
            if (object == tbFb)
                m_account->openFbUrl();
            else if (object == tbTw)
                m_account->openTwitterUrl();
            else if (object == tbVk)
                m_account->openVkUrl();
            else
                m_account->openOdnoklasnikiUrl();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress &&
               (object == leEmail || object == lePassword || object == leConfirmPassword)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            nextCicked();
    }
    return BasicWindow::eventFilter(object, event);
}
