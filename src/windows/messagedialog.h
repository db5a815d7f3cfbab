#pragma once

#include "windows/basicwindow.h"

class QLabel;
class QPushButton;

// A question or information box. The captions of its two buttons live in the data hash under
// "Ok" and "Cancel"; the answer comes back once through result(): 0 for the first button, 1
// for the second or for closing the window, or the code given to done().
class MessageDialog : public BasicWindow
{
    Q_OBJECT

public:
    explicit MessageDialog(QObject *parent = nullptr);

    void information(const QString &title, const QString &text);
    void questions(const QString &title, const QString &text);
    void setButtonName(const QString &name, const QString &caption);

    Q_INVOKABLE void done(int code);

signals:
    void result(int code);

public slots:
    void on_pbOk_clicked();
    void on_pbCancel_clcked();

protected:
    void init() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void updateCaption(const QString &name, const QVariant &value);

private:
    void setMessage(const QString &title, const QString &text, bool question);

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_answered = false;
};
