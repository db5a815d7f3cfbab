#pragma once

#include <QString>

#include <string>

// A minimal HTML page. Every piece of outside text (file names, descriptions, e-mails) goes
// through escape(); only fixed markup is added raw.
class HtmlPage
{
public:
    explicit HtmlPage(const QString &title);

    static QString escape(const QString &text);

    HtmlPage &addRaw(const QString &html);
    HtmlPage &addHeading(const QString &text);
    HtmlPage &addParagraph(const QString &text);

    std::string toUtf8() const;

private:
    QString m_title;
    QString m_body;
};
