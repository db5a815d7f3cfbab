#pragma once

#include <QWidget>

class QLabel;
class QTextBrowser;

// The settings window's feedback page: where to find help and how to reach us.
class FeedbackPage : public QWidget
{
    Q_OBJECT

public:
    explicit FeedbackPage(QWidget *parent = nullptr);

    void retranslate();
    // The support text (rich text); the controller knows the addresses.
    void setSupportText(const QString &html);

private:
    QLabel *lbFeedback;
    QTextBrowser *textBrowser;
};
