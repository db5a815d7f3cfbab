/*
 * Body markup builds up in m_body through addRaw, which the heading and paragraph helpers call
 * after escaping their text; toUtf8 wraps the body in a fixed head whose title is escaped too.
 */
#include "htmlpage.h"

HtmlPage::HtmlPage(const QString &title) : m_title(title) {}

QString HtmlPage::escape(const QString &text)
{
    // toHtmlEscaped leaves the single quote alone; attributes here use double quotes only,
    // but escaping it too keeps the rule simple: escaped text is safe anywhere.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

HtmlPage &HtmlPage::addRaw(const QString &html)
{
    // Appended as given: only fixed markup or text already escaped belongs here; returning the
    // page lets calls chain.
    m_body += html;
    return *this;
}

HtmlPage &HtmlPage::addHeading(const QString &text)
{
    return addRaw(QStringLiteral("<h1>") + escape(text) + QStringLiteral("</h1>\n"));
}

HtmlPage &HtmlPage::addParagraph(const QString &text)
{
    return addRaw(QStringLiteral("<p>") + escape(text) + QStringLiteral("</p>\n"));
}

std::string HtmlPage::toUtf8() const
{
    // Both placeholders are filled in one pass, so a %1 or %2 inside the title or body stays text
    // and is not substituted again.
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width\">"
                       "<title>%1</title><style>"
                       "body{font-family:sans-serif;max-width:60em;margin:2em auto;padding:0 1em}"
                       "img{max-width:100%;height:auto}li{margin:.3em 0}"
                       "label{display:block;margin:.5em 0}"
                       ".error{color:#b00}</style></head><body>\n%2</body></html>\n")
            .arg(escape(m_title), m_body);
    return page.toUtf8().toStdString();
}
