#pragma once

#include "windows/basicwindow.h"

namespace Ui {
class ProxyForm;
}

// The proxy settings sheet. It writes the four proxy keys only on "Accept", and turns the use of
// a proxy off whenever it is left without a stored host and port.
class ProxyWidget : public BasicWindow
{
    Q_OBJECT

public:
    explicit ProxyWidget(QWidget *parent = nullptr);
    ~ProxyWidget() override;

public slots:
    void on_pbAccept_clicked();
    void on_pbCancel_clicked();

protected:
    void init() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void loadStoredValues();
    void dropProxyWithoutAddress();

    Ui::ProxyForm *ui;
};
