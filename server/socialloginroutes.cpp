/*
 * Serves a password sign-in page under /connect/<network>. GET checks continue_uri and state with
 * LoopbackTarget and shows a form that carries them back as hidden fields. POST reads that form
 * and checks the target again. It then throttles by address and e-mail through the login guard,
 * takes a hashing pass and verifies the account. On success it issues a code bound to the target's
 * port and redirects there with 303. Bad targets get 400, wrong credentials 401, throttling 429
 * and a failed code issue 500.
 */
#include "socialloginroutes.h"

#include "accesslog.h"
#include "accountstore.h"
#include "bodyreader.h"
#include "htmlpage.h"
#include "httpreply.h"
#include "loginguard.h"
#include "loopbacktarget.h"

#include <QUrlQuery>

namespace {
// Both routes use this pattern; the chosen network reaches the handlers as request.matches[1].
const char networks[] = "/connect/{facebook|vkontakte|twitter|odnoklassniki}";
// Serves as the POST route's body limit and as the cap given to readAll.
const qint64 formLimit = 16 * 1024;

// The value is HTML-escaped so it cannot leave the attribute; the name is inserted as given.
QString hiddenField(const char *name, const QString &value)
{
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
        .arg(QLatin1String(name), HtmlPage::escape(value));
}
} // namespace

void SocialLoginRoutes::install(HttpRouter &router)
{
    router.get(networks, [this](const HttpRequest &request, HttpResponse &response) {
        showForm(request, response);
    });
    // Only the POST route reads a body, so only it gets the form limit.
    router
        .post(networks, [this](const HttpRequest &request, HttpResponse &response,
                               const ContentReader &reader) { signIn(request, response, reader); })
        .setBodyLimit(formLimit);
}

// Gives 400 with no form, so nothing is posted toward a target that failed validation.
void SocialLoginRoutes::replyBadTarget(HttpResponse &response)
{
    HtmlPage page(QStringLiteral("Sign-in link not accepted"));
    page.addHeading(QStringLiteral("Sign-in link not accepted"));
    page.addParagraph(QStringLiteral("This sign-in link does not lead back to Zelto on this "
                                     "computer. Start the sign-in again from Zelto."));
    HttpReply::html(response, 400, page);
}

// The e-mail and the error are escaped before they enter the page. The hidden fields are passed
// back unchanged, so a re-shown form posts the same target.
void SocialLoginRoutes::replyForm(HttpResponse &response, int status, const QString &network,
                                  const QString &continueUri, const QString &state,
                                  const QString &email, const QString &error)
{
    HtmlPage page(QStringLiteral("Sign in to Zelto"));
    page.addHeading(QStringLiteral("Sign in to Zelto"));
    page.addParagraph(QStringLiteral("Signing in through %1 with your Zelto account on this "
                                     "server.")
                          .arg(network));
    if (!error.isEmpty())
        page.addRaw(QStringLiteral("<p class=\"error\">") + HtmlPage::escape(error) +
                    QStringLiteral("</p>\n"));
    // No action: the form goes back to the address it came from, whatever prefix a proxy adds.
    page.addRaw(QStringLiteral("<form method=\"post\">\n"));
    page.addRaw(hiddenField("continue_uri", continueUri));
    page.addRaw(hiddenField("state", state));
    page.addRaw(QStringLiteral("<label>E-mail <input type=\"email\" name=\"email\" value=\"%1\" "
                               "required autofocus></label>\n"
                               "<label>Password <input type=\"password\" name=\"password\" "
                               "required></label>\n"
                               "<button type=\"submit\">Sign in</button>\n</form>\n")
                    .arg(HtmlPage::escape(email)));
    HttpReply::html(response, status, page);
}

void SocialLoginRoutes::showForm(const HttpRequest &request, HttpResponse &response)
{
    const QString continueUri = QString::fromStdString(request.param("continue_uri"));
    const QString state = QString::fromStdString(request.param("state"));
    // The form is shown only for a target that already passes, with an empty e-mail and no error.
    if (!LoopbackTarget::fromContinueUri(continueUri, state).isValid()) {
        replyBadTarget(response);
        return;
    }
    replyForm(response, 200, QString::fromStdString(request.matches[1]), continueUri, state,
              QString(), QString());
}

void SocialLoginRoutes::signIn(const HttpRequest &request, HttpResponse &response,
                               const ContentReader &reader)
{
    QByteArray body;
    const BodyReader::Result result =
        BodyReader(request, response, reader, m_context.bodyLimit(formLimit))
            .readAll(formLimit, &body);
    // Any result other than Complete is answered with the status statusFor gives, and no form is
    // rendered.
    if (result != BodyReader::Result::Complete) {
        HttpReply::text(response, BodyReader::statusFor(result), "The form was not accepted.\n");
        return;
    }
    // Form encoding writes spaces as "+"; a literal plus arrives as %2B.
    body.replace('+', "%20");
    // With the replacement above, "a+b%2Bc" becomes "a%20b%2Bc" and decodes to "a b+c".
    const QUrlQuery form(QString::fromLatin1(body));
    const auto field = [&form](const char *name) {
        return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    const QString network = QString::fromStdString(request.matches[1]);
    const QString continueUri = field("continue_uri");
    const QString state = field("state");
    // Checked again because the hidden fields come back from the client and may differ from what
    // GET accepted.
    const LoopbackTarget target = LoopbackTarget::fromContinueUri(continueUri, state);
    if (!target.isValid()) {
        replyBadTarget(response);
        return;
    }
    // The trimmed e-mail is the one used both for throttling and for verification.
    const QString email = field("email").trimmed();
    int retryAfter = 0;
    const bool admitted =
        m_context.logins.admit(QString::fromStdString(request.remoteAddress), email, &retryAfter);
    // A hashing pass is sought only once admitted; a missing or false pass is answered like a
    // refused admission.
    const auto pass = admitted ? m_context.logins.hashing().enter() : nullptr;
    if (!pass || !*pass) {
        AccessLog::event(QStringLiteral("social sign-in throttled"));
        // retryAfter may still be 0 when only the pass was refused, hence the floor of one second.
        response.setHeader("Retry-After", std::to_string(std::max(1, retryAfter)));
        replyForm(response, 429, network, continueUri, state, email,
                  QStringLiteral("Too many sign-in attempts. Wait a minute and try again."));
        return;
    }
    const std::optional<Account> account =
        m_context.accounts.verify(email, field("password").toUtf8());
    if (!account) {
        // Only wrong credentials are recorded as failures, not throttled attempts.
        m_context.logins.failed(QString::fromStdString(request.remoteAddress), email);
        AccessLog::event(QStringLiteral("social sign-in refused"));
        replyForm(response, 401, network, continueUri, state, email,
                  QStringLiteral("The e-mail or the password is wrong."));
        return;
    }
    // The code is tied to the target's port, so it is meant for the loopback listener
    // LoopbackTarget accepted.
    const QString code =
        m_context.accounts.issueCode(account->id, target.port(), codeLifetimeSeconds);
    if (code.isEmpty()) {
        HttpReply::text(response, 500, "The sign-in could not be completed.\n");
        return;
    }
    AccessLog::event(QStringLiteral("account %1 signed in through %2")
                         .arg(QString::number(account->id), network));
    // A 303 makes the browser follow the Location with GET and carry the code in the URL.
    response.status = 303;
    response.setHeader("Location",
                       target.withCode(code).toString(QUrl::FullyEncoded).toStdString());
}
