#include "windows/proxywidget.h"

#include "settings/setting.h"
#include "ui_proxyform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>

namespace {

const QString kHost = QStringLiteral("proxy_host");
const QString kPort = QStringLiteral("proxy_port");
const QString kUser = QStringLiteral("proxy_user");
const QString kPassword = QStringLiteral("proxy_password");

// 0 to 65535 in plain ASCII digits: no sign, no group separators, nothing out of range.
const QString kPortPattern = QStringLiteral(
    "[0-9]{0,4}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5]");

} // namespace

ProxyWidget::ProxyWidget(QWidget *parent) : BasicWindow(parent), ui(new Ui::ProxyForm)
{
    setupUi();
}

ProxyWidget::~ProxyWidget()
{
    delete ui;
}

void ProxyWidget::init()
{
    ui->setupUi(this);
    setWindowFlags(Qt::Sheet);
    // A sheet belongs to its parent window and blocks it until answered.
    setWindowModality(Qt::WindowModal);
    ui->lnPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(kPortPattern), ui->lnPort));
}

void ProxyWidget::loadStoredValues()
{
    Setting *settings = Setting::instance();
    ui->lnHost->setText(settings->getValue(kHost).toString());
    ui->lnPort->setText(settings->getValue(kPort).toString());
    ui->lnUser->setText(settings->getValue(kUser).toString());
    ui->lnPassword->setText(settings->getValue(kPassword, true).toString());
}

void ProxyWidget::dropProxyWithoutAddress()
{
    Setting *settings = Setting::instance();
    if (settings->getValue(kHost).toString().isEmpty() &&
        settings->getValue(kPort).toString().isEmpty())
        settings->setValue(QStringLiteral("useProxy"), false);
}

void ProxyWidget::on_pbAccept_clicked()
{
    Setting *settings = Setting::instance();
    // A host of blanks is no host.
    settings->setValue(kHost, ui->lnHost->text().trimmed());
    settings->setValue(kPort, ui->lnPort->text());
    settings->setValue(kUser, ui->lnUser->text());
    settings->setValue(kPassword, ui->lnPassword->text(), true);
    dropProxyWithoutAddress();
    close();
}

void ProxyWidget::on_pbCancel_clicked()
{
    dropProxyWithoutAddress();
    close();
}

void ProxyWidget::showEvent(QShowEvent *event)
{
    // A spontaneous show is the window coming back from being minimised: keep what was typed.
    if (!event->spontaneous())
        loadStoredValues();
    BasicWindow::showEvent(event);
}

void ProxyWidget::closeEvent(QCloseEvent *event)
{
    // The window manager's close button is a cancel; our own close() has already said closed().
    if (event->spontaneous()) {
        dropProxyWithoutAddress();
        emit closed();
    }
    BasicWindow::closeEvent(event);
}

void ProxyWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ui->pbAccept->click();
        break;
    case Qt::Key_Escape:
        ui->pbCancel->click();
        break;
    default:
        BasicWindow::keyPressEvent(event);
    }
}

void ProxyWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    BasicWindow::changeEvent(event);
}
