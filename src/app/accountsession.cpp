#include "app/accountsession.h"

#include "account/autorization.h"
#include "account/serviceendpoints.h"
#include "common/tracecategories.h"
#include "windows/autorizationwidget.h"
#include "windows/messagedialog.h"

#include <QDateTime>

namespace {

constexpr int kFirstUserInfoMs = 30000;
constexpr int kUserInfoMs = 3600000;

} // namespace

AccountSession::AccountSession(const ServiceEndpoints *endpoints, QObject *parent)
    : QObject(parent), m_endpoints(endpoints), m_account(new Autorization(endpoints, this))
{
    m_account->listen();
    connect(m_account, &Autorization::authChanged, this, &AccountSession::authChanged);
    // A token the service refuses (or a logout) brings the login window back.
    connect(m_account, &Autorization::authChanged, this, [this](bool loggedIn) {
        if (!loggedIn)
            checkAutorization();
    });
    connect(m_account, &Autorization::historyCodeReady, this, [this](const QString &code) {
        emit openUrl(m_endpoints->historyUrl(code, QDateTime::currentMSecsSinceEpoch() / 1000));
    });
    connect(m_account, &Autorization::errorMessage, this,
            [](const QString &title, const QString &text) {
                auto *dialog = new MessageDialog(nullptr);
                dialog->information(title, text);
                OnDemandWindow<MessageDialog>::showTransient(dialog);
            });
    if (m_account->isAuth()) {
        QTimer::singleShot(kFirstUserInfoMs, this, &AccountSession::refreshUserInfo);
        m_userInfoTimer.setInterval(kUserInfoMs);
        connect(&m_userInfoTimer, &QTimer::timeout, this, &AccountSession::refreshUserInfo);
        m_userInfoTimer.start();
    }
}

bool AccountSession::checkAutorization()
{
    const bool loggedIn = m_account->isAuth();
    qCDebug(lcApp) << "bool Core::checkAutorization()" << loggedIn;
    if (!loggedIn) {
        // A window closed half-way (or a session the service ended) starts again at the
        // e-mail step; one on screen is left where the user is.
        if (!m_loginWindow.isVisible())
            m_account->resetAutorization();
        showLoginWindow();
    }
    return loggedIn;
}

void AccountSession::showLoginWindow()
{
    m_loginWindow.show([this] {
        auto *window = new AutorizationWidget(m_account, m_endpoints, m_trayIcon);
        connect(window, &AutorizationWidget::startUsing, this, &AccountSession::startUsing);
        return window;
    });
}

void AccountSession::closeLoginWindow()
{
    m_loginWindow.destroy();
}

void AccountSession::refreshUserInfo()
{
    m_account->getUserInfo();
}

void AccountSession::openHistory()
{
    if (!checkAutorization())
        return;
    // The browser gets a one-time code, never the account's token.
    m_account->requestHistoryCode();
}
