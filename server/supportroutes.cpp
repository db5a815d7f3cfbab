/*
 * Serves the probe and the feedback tickets. The ticket route is gated by BearerAuth::admit and
 * limited to ticketLimit bytes. Its handler authenticates again, reads the form within that limit,
 * checks email and body, and stores the ticket. Each failure gets its own status and error code.
 */
#include "supportroutes.h"

#include "accesslog.h"
#include "accountstore.h"
#include "bearerauth.h"
#include "formreader.h"
#include "httpreply.h"
#include "ticketstore.h"

#include <QJsonObject>
#include <QRegularExpression>

void SupportRoutes::install(HttpRouter &router)
{
    router.get("/ping", [this](const HttpRequest &request, HttpResponse &response) {
        ping(request, response);
    });
    router
        .post("/support/tickets/?",
              [this](const HttpRequest &request, HttpResponse &response,
                     const ContentReader &reader) { ticket(request, response, reader); })
        .setBodyLimit(ticketLimit)
        .setGate([this](HttpRequest &request, HttpResponse &response) {
            return BearerAuth::admit(request, response, m_context.accounts);
        });
}

void SupportRoutes::ping(const HttpRequest &request, HttpResponse &response)
{
    // Echoing only letters and digits keeps the probe from being used to reflect markup.
    static const QRegularExpression probe(
        QStringLiteral("^[A-Za-z0-9]{1,%1}$").arg(maxProbeLength));
    const QString text = QString::fromStdString(request.param("q"));
    if (!probe.match(text).hasMatch()) {
        HttpReply::text(response, 400, "q must be 1 to 64 letters or digits\n");
        return;
    }
    response.status = 200;
    response.setContent(text.toStdString(), "text/plain");
}

void SupportRoutes::ticket(const HttpRequest &request, HttpResponse &response,
                           const ContentReader &reader)
{
    const std::optional<Account> account = BearerAuth::authenticate(request, m_context.accounts);
    if (!account) {
        // The upload is read and dropped before the rejection is sent.
        BodyReader(request, response, reader, m_context.bodyLimit(ticketLimit)).discard();
        BearerAuth::reject(response);
        return;
    }
    FormReader form(request, response, reader, m_context.bodyLimit(ticketLimit));
    const BodyReader::Result result = form.read(ticketLimit);
    if (result != BodyReader::Result::Complete) {
        // TooLarge becomes request_too_large and every other incomplete read becomes
        // invalid_request; statusFor() picks the status.
        HttpReply::error(response, BodyReader::statusFor(result),
                         result == BodyReader::Result::TooLarge ? "request_too_large"
                                                                : "invalid_request");
        return;
    }
    const QString email = QString::fromUtf8(form.value(QStringLiteral("email"))).trimmed();
    const QString body = QString::fromUtf8(form.value(QStringLiteral("body")));
    // The body must hold more than whitespace but is stored untrimmed; the email is trimmed before
    // it is checked and stored.
    if (!AccountStore::isValidEmail(email) || body.trimmed().isEmpty()) {
        HttpReply::error(response, 400, "invalid_request");
        return;
    }
    bool overAllowance = false;
    const std::optional<QString> id = m_context.tickets.store(
        account->id, email, body, form.value(QStringLiteral("log")), &overAllowance);
    if (!id) {
        // A null id with overAllowance set gets 413 quota_exceeded; any other null id gets 500.
        HttpReply::error(response, overAllowance ? 413 : 500,
                         overAllowance ? "quota_exceeded" : "server_error");
        return;
    }
    AccessLog::event(
        QStringLiteral("account %1 sent ticket %2").arg(QString::number(account->id), *id));
    HttpReply::json(response, 200, QJsonObject{{QStringLiteral("id"), *id}});
}
