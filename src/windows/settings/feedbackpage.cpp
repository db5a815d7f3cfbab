/*
 * A support page with a translated caption above a read-only browser, whose rich text is supplied
 * from outside through setSupportText. retranslate renews only the caption.
 */
#include "windows/settings/feedbackpage.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

FeedbackPage::FeedbackPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page_4"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    lbFeedback = new QLabel(this);
    lbFeedback->setObjectName(QStringLiteral("lbFeedback"));
    textBrowser = new QTextBrowser(this);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    textBrowser->setReadOnly(true);
    // Links in the support text open in the system's browser instead of inside this view.
    textBrowser->setOpenExternalLinks(true);
    layout->addWidget(lbFeedback);
    layout->addWidget(textBrowser, 1);
    retranslate();
}

void FeedbackPage::retranslate()
{
    lbFeedback->setText(QCoreApplication::translate("SettingWidget", "Support:"));
}

void FeedbackPage::setSupportText(const QString &html)
{
    textBrowser->setHtml(html);
}
