/*
 * Serves the public pages and downloads of uploads, and an account's history in the browser. Each
 * handler looks items and files up in the upload store of the shared service context. Any lookup
 * that finds nothing, an upload with no file yet, or content the responder cannot serve ends in
 * the same 404 page. A folder answers both its page and its direct address with a list of links to
 * its files. The history is reached in two steps: the login route checks the signed link, redeems
 * its code and sets a session cookie, and the history route reads that cookie on each request and
 * pages through the account's uploads.
 */
#include "publicroutes.h"

#include "accountstore.h"
#include "contenttypes.h"
#include "fileresponder.h"
#include "historylink.h"
#include "htmlpage.h"
#include "httpreply.h"
#include "uploadstore.h"
#include "voicecapture.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

// The name historyLogin sets and history reads back, so the two must agree; renaming it leaves
// sessions already in browsers unread.
const char PublicRoutes::sessionCookie[] = "zelto_history";

namespace {
// The value of one cookie of a Cookie header, or "".
QString cookie(const HttpRequest &request, const char *name)
{
    // Pairs are split on ';' alone and trimmed around name and value; a value holding '=' keeps
    // everything after the first one.
    const QList<QByteArray> pairs = QByteArray::fromStdString(request.header("Cookie")).split(';');
    for (const QByteArray &pair : pairs) {
        // equals > 0 skips pairs with no '=' or an empty name; the first pair whose name matches
        // wins, e.g. "x=1; zelto_history=abc" yields "abc".
        const int equals = pair.indexOf('=');
        if (equals > 0 && pair.left(equals).trimmed() == name)
            return QString::fromLatin1(pair.mid(equals + 1).trimmed());
    }
    return QString();
}

// The handlers pass 1 for the first '*' segment of their pattern (the item or code) and 2 or 3 for
// the later ones.
QString match(const HttpRequest &request, int index)
{
    return QString::fromStdString(request.matches[index]);
}

// Keeps (pageNumber - 1) * historyPageSize inside an int: 999999 * 50 is about fifty million.
const int maxHistoryPage = 1000000;

QString sizeText(qint64 bytes)
{
    // The C locale makes the text the same whatever the server's locale; Qt chooses the unit.
    return QLocale::c().formattedDataSize(bytes);
}

QString link(const QString &url, const QString &text)
{
    // Both the address and the text are escaped here, so callers pass raw values; passing escaped
    // text would escape it twice.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(HtmlPage::escape(url), HtmlPage::escape(text));
}
} // namespace

// The links use the same publicUrl as the login redirect and the paging links, so every address
// shares one base.
PublicRoutes::PublicRoutes(ServiceContext &context) : m_context(context), m_links(context.publicUrl)
{
}

// Each lambda captures this, so the router must not call these routes after this object is gone.
void PublicRoutes::install(HttpRouter &router)
{
    router.get("/s/*", [this](const HttpRequest &request, HttpResponse &response) {
        page(request, response);
    });
    router.get("/d/*", [this](const HttpRequest &request, HttpResponse &response) {
        direct(request, response);
    });
    router.get("/s/*/*", [this](const HttpRequest &request, HttpResponse &response) {
        voicePart(request, response);
    });
    router.get("/d/*/*", [this](const HttpRequest &request, HttpResponse &response) {
        folderFile(request, response);
    });
    router.get("/login/*/*/*", [this](const HttpRequest &request, HttpResponse &response) {
        historyLogin(request, response);
    });
    router.get("/history", [this](const HttpRequest &request, HttpResponse &response) {
        history(request, response);
    });
}

// The single reply for every miss, so an unknown id and an upload still on its way look the same
// to the visitor.
void PublicRoutes::replyNotFound(HttpResponse &response)
{
    HtmlPage page(QStringLiteral("Not found"));
    page.addHeading(QStringLiteral("Not found"));
    page.addParagraph(QStringLiteral("There is no upload at this address, or it has not "
                                     "arrived yet."));
    HttpReply::html(response, 404, page);
}

void PublicRoutes::replyFolder(HttpResponse &response, const UploadItem &item)
{
    // The count line uses the singular only for exactly one file, so an empty folder reads "0
    // files".
    const QList<UploadedFile> files = m_context.uploads.files(item.id);
    HtmlPage page(QStringLiteral("Zelto upload"));
    page.addHeading(item.description.isEmpty() ? QStringLiteral("Zelto upload") : item.description);
    page.addParagraph(files.size() == 1 ? QStringLiteral("1 file")
                                        : QStringLiteral("%1 files").arg(files.size()));
    page.addRaw(QStringLiteral("<ul>\n"));
    for (const UploadedFile &file : files)
        page.addRaw(QStringLiteral("<li>%1 (%2)</li>\n")
                        .arg(link(m_links.file(item.id, file.id), file.name),
                             HtmlPage::escape(sizeText(file.size))));
    page.addRaw(QStringLiteral("</ul>\n"));
    HttpReply::html(response, 200, page);
}

// Shows a single upload: an image preview, a player for a voice capture, the description and a
// download link; a folder gets its list instead.
void PublicRoutes::page(const HttpRequest &request, HttpResponse &response)
{
    const std::optional<UploadItem> item = m_context.uploads.item(match(request, 1));
    if (!item)
        return replyNotFound(response);
    if (item->folder)
        return replyFolder(response, *item);
    const QList<UploadedFile> files = m_context.uploads.files(item->id);
    // A single upload whose file has not arrived is reported as not found rather than as an empty
    // page.
    if (files.isEmpty())
        return replyNotFound(response);
    // Only the first file is shown; a non-folder item is treated as holding one file.
    const UploadedFile &file = files.first();
    // The download goes through the per-file address, not /d/<item>.
    const QString download = m_links.file(item->id, file.id);
    HtmlPage page(file.name);
    page.addHeading(file.name);
    // The preview is chosen by the content type guessed from the file name alone.
    if (ContentTypes::isImage(ContentTypes::forName(file.name)))
        page.addRaw(QStringLiteral("<p><img src=\"%1\" alt=\"%2\"></p>\n")
                        .arg(HtmlPage::escape(download), HtmlPage::escape(file.name)));
    // A capture with a spoken comment: the picture, and the voice for any browser.
    const QString pageUrl = m_links.page(item->id);
    // The name check comes first, so the content is opened and checked only for names that look
    // like a voice capture.
    if (VoiceCapture::isVoiceCaptureName(file.name) &&
        VoiceCapture::isPlayable(m_context.uploads.openContent(file)))
        page.addRaw(QStringLiteral("<p><img src=\"%1/image\" alt=\"%2\"></p>\n"
                                   "<p><audio controls preload=\"metadata\" src=\"%1/voice\">"
                                   "</audio></p>\n")
                        .arg(HtmlPage::escape(pageUrl), HtmlPage::escape(file.name)));
    if (!item->description.isEmpty())
        page.addParagraph(item->description);
    page.addRaw(QStringLiteral("<p>%1 (%2)</p>\n")
                    .arg(link(download, QStringLiteral("Download")),
                         HtmlPage::escape(sizeText(file.size))));
    HttpReply::html(response, 200, page);
}

// Sends the bytes of a single upload's first file; a folder gets the same HTML list as its page.
void PublicRoutes::direct(const HttpRequest &request, HttpResponse &response)
{
    const std::optional<UploadItem> item = m_context.uploads.item(match(request, 1));
    if (!item)
        return replyNotFound(response);
    if (item->folder)
        return replyFolder(response, *item);
    const QList<UploadedFile> files = m_context.uploads.files(item->id);
    // The emptiness check comes first, so first() is never called on an empty list.
    if (files.isEmpty() ||
        !FileResponder::serve(response, m_context.uploads.openContent(files.first()),
                              files.first().name))
        replyNotFound(response);
}

void PublicRoutes::voicePart(const HttpRequest &request, HttpResponse &response)
{
    const QString partName = match(request, 2);
    const std::optional<UploadItem> item = m_context.uploads.item(match(request, 1));
    // Unknown items and folders give an empty list, which the next check turns into a 404.
    const QList<UploadedFile> files =
        item && !item->folder ? m_context.uploads.files(item->id) : QList<UploadedFile>();
    // Short-circuiting opens the content only for a voice capture name and a part of exactly
    // "image" or "voice"; any other part, e.g. /s/<item>/other, is a 404.
    if (files.isEmpty() || !VoiceCapture::isVoiceCaptureName(files.first().name) ||
        (partName != QLatin1String("image") && partName != QLatin1String("voice")) ||
        !VoiceCapture::serve(response, m_context.uploads.openContent(files.first()),
                             partName == QLatin1String("image") ? VoiceCapture::Image
                                                                : VoiceCapture::Voice))
        replyNotFound(response);
}

// No folder check is made, so this address also serves the one file of a single upload, the
// download link page() builds.
void PublicRoutes::folderFile(const HttpRequest &request, HttpResponse &response)
{
    const std::optional<UploadedFile> file =
        m_context.uploads.file(match(request, 1), match(request, 2));
    if (!file || !FileResponder::serve(response, m_context.uploads.openContent(*file), file->name))
        replyNotFound(response);
}

// The 403 page for every failure of the login and of the session check, so it never tells which
// step failed.
void PublicRoutes::replyHistoryRefused(HttpResponse &response)
{
    HtmlPage page(QStringLiteral("Link expired"));
    page.addHeading(QStringLiteral("This history link is not valid"));
    page.addParagraph(QStringLiteral("Open the history again from the Zelto menu."));
    HttpReply::html(response, 403, page);
}

void PublicRoutes::historyLogin(const HttpRequest &request, HttpResponse &response)
{
    const QString code = match(request, 1);
    // Segment 2 is the digest and 3 the time in seconds; they are checked against the clock before
    // the code is touched, so a stale or forged link never reaches redeemHistoryCode.
    const bool linkValid = HistoryLink::isValid(code, match(request, 2), match(request, 3),
                                                QDateTime::currentSecsSinceEpoch());
    const std::optional<Account> account =
        linkValid ? m_context.accounts.redeemHistoryCode(code) : std::nullopt;
    // An empty string from issueSession is treated like a refused link.
    const QString session =
        account ? m_context.accounts.issueSession(account->id, sessionSeconds) : QString();
    if (session.isEmpty())
        return replyHistoryRefused(response);
    // The code leaves the address bar (and the browser's history) with this redirect.
    response.status = 303;
    response.setHeader("Location",
                       (m_context.publicUrl + QStringLiteral("/history")).toStdString());
    // Path=/history keeps the cookie to the history page, Secure sends it only over HTTPS,
    // HttpOnly hides it from scripts, and Max-Age is the same sessionSeconds given to
    // issueSession, so cookie and session last equally long.
    response.setHeader("Set-Cookie",
                       std::string(sessionCookie) + "=" + session.toStdString() +
                           "; Path=/history; Max-Age=" + std::to_string(sessionSeconds) +
                           "; Secure; HttpOnly; SameSite=Lax");
}

void PublicRoutes::history(const HttpRequest &request, HttpResponse &response)
{
    // Without the cookie, an empty token goes to accountForSession; only an account it returns
    // opens the page.
    const std::optional<Account> account =
        m_context.accounts.accountForSession(cookie(request, sessionCookie));
    if (!account)
        return replyHistoryRefused(response);

    bool numbered = false;
    // A value that is not a whole number or is below 2 means page 1: "abc", "0" and "-3" give 1,
    // "5" gives 5, "2000000" gives 1000000.
    const int number = QString::fromStdString(request.param("page")).toInt(&numbered);
    const int pageNumber = numbered && number > 1 ? std::min(number, maxHistoryPage) : 1;
    // One more than a page: whether there is an older page.
    QList<UploadSummary> uploads = m_context.uploads.uploadsOf(
        account->id, (pageNumber - 1) * historyPageSize, historyPageSize + 1);
    // A 51st row only proves an older page exists; it is dropped so the page shows 50.
    const bool older = uploads.size() > historyPageSize;
    if (older)
        uploads.removeLast();
    HtmlPage page(QStringLiteral("Zelto history"));
    page.addHeading(QStringLiteral("Uploads of %1").arg(account->email));
    if (uploads.isEmpty())
        page.addParagraph(pageNumber == 1 ? QStringLiteral("Nothing uploaded yet.")
                                          : QStringLiteral("No uploads on this page."));
    page.addRaw(QStringLiteral("<ul>\n"));
    for (const UploadSummary &upload : uploads) {
        // A folder shows its file count; a single upload shows its first file's name, or "(not
        // arrived)" when it has none.
        QString title =
            upload.item.folder
                ? QStringLiteral("%1 files").arg(upload.fileCount)
                : (upload.firstName.isEmpty() ? QStringLiteral("(not arrived)") : upload.firstName);
        if (!upload.item.description.isEmpty())
            title = upload.item.description + QStringLiteral(" — ") + title;
        // created is in seconds since the epoch and is shown in UTC, whatever the server's time
        // zone.
        const QString when = QDateTime::fromSecsSinceEpoch(upload.item.created, Qt::UTC)
                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm 'UTC'"));
        // The title goes raw into link(), which escapes it.
        page.addRaw(QStringLiteral("<li>%1 · %2 · %3</li>\n")
                        .arg(HtmlPage::escape(when), link(m_links.page(upload.item.id), title),
                             HtmlPage::escape(sizeText(upload.size))));
    }
    page.addRaw(QStringLiteral("</ul>\n"));
    const QString base = m_context.publicUrl + QStringLiteral("/history?page=");
    QStringList pages;
    // "Newer" appears only above page 1 and "Older" only when the extra row came back; a page past
    // the end still links back to the newer one.
    if (pageNumber > 1)
        pages.append(link(base + QString::number(pageNumber - 1), QStringLiteral("Newer")));
    if (older)
        pages.append(link(base + QString::number(pageNumber + 1), QStringLiteral("Older")));
    if (!pages.isEmpty())
        page.addRaw(QStringLiteral("<p>%1</p>\n").arg(pages.join(QStringLiteral(" · "))));
    HttpReply::html(response, 200, page);
}
