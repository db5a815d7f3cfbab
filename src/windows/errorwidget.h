#pragma once

#include "windows/basicwindow.h"

class QLabel;
class QPushButton;

// The error box: a heading, the error text the user can select and copy, and an OK button;
// optionally a banner with the product name above them.
class ErrorWidget : public BasicWindow
{
    Q_OBJECT

public:
    explicit ErrorWidget(const QString &text = QString(), bool showBanner = false,
                         QWidget *parent = nullptr);

    QString error() const { return m_error; }
    bool showBanner() const { return m_showBanner; }

public slots:
    void setError(const QString &text);
    void setShowBaner(bool show);

protected:
    void init() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QString m_error;
    bool m_showBanner;
    QLabel *m_banner = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_ok = nullptr;
};
