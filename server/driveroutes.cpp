/*
 * Serves the drive API over the shared service context: install() registers the routes, each
 * handler authenticates the bearer token first, and JSON replies are trimmed by selectFields.
 * Upload routes pass admitUpload as a gate, which takes a slot by address and account and keeps it
 * on the request. init creates an item, a single file or a folder, in the upload store. receive
 * streams a body into a synced temporary file and hands it to the store's commit, while describe
 * and about read back items, files and usage.
 */
#include "driveroutes.h"

#include "accesslog.h"
#include "accountstore.h"
#include "bearerauth.h"
#include "bodyreader.h"
#include "contentdisposition.h"
#include "httpreply.h"
#include "uploadstore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

#include <unistd.h>

const char DriveRoutes::folderMimeType[] = "application/vnd.zelto.folder";

namespace {
// Renders a 64-bit number as a decimal string, the form in which the JSON replies send sizes and
// times.
QString text(qint64 number)
{
    return QString::number(number);
}
} // namespace

// m_links builds the reply URLs from the public address, and m_slots is sized by the per-address
// and per-account upload counts.
DriveRoutes::DriveRoutes(ServiceContext &context)
    : m_context(context), m_links(context.publicUrl),
      m_slots(context.uploadsPerAddress, context.uploadsPerAccount)
{
}

// False leaves the response already filled, either by BearerAuth's rejection of the token or by a
// 429 with Retry-After when no slot is free; the slot taken is stored in request.hold.
bool DriveRoutes::admitUpload(HttpRequest &request, HttpResponse &response)
{
    const std::optional<Account> account = BearerAuth::authenticate(request, m_context.accounts);
    if (!account) {
        BearerAuth::reject(response);
        return false;
    }
    request.hold = m_slots.acquire(QString::fromStdString(request.remoteAddress), account->id);
    if (!request.hold) {
        AccessLog::event(QStringLiteral("account %1: too many uploads at once").arg(account->id));
        response.setHeader("Retry-After", "5");
        HttpReply::error(response, 429, "too_many_requests");
        return false;
    }
    return true;
}

void DriveRoutes::install(HttpRouter &router)
{
    router.get("/drive/v1/about", [this](const HttpRequest &request, HttpResponse &response) {
        about(request, response);
    });
    // Init and history-code bodies are capped at initLimit, while the upload routes set no limit
    // here and are bounded in receive by the server limit and the account's room.
    router
        .post("/drive/v1/files",
              [this](const HttpRequest &request, HttpResponse &response,
                     const ContentReader &reader) { init(request, response, reader); })
        .setBodyLimit(initLimit);
    router
        .post("/drive/v1/history_code",
              [this](const HttpRequest &request, HttpResponse &response,
                     const ContentReader &reader) { historyCode(request, response, reader); })
        .setBodyLimit(initLimit);
    router.get("/drive/v1/files/*", [this](const HttpRequest &request, HttpResponse &response) {
        describe(request, response);
    });
    // A streaming upload shows its token, and has a place of its address and account, before
    // it may take an upload worker.
    const auto gate = [this](HttpRequest &request, HttpResponse &response) {
        return admitUpload(request, response);
    };
    router
        .put("/upload/drive/v1/files/*",
             [this](const HttpRequest &request, HttpResponse &response,
                    const ContentReader &reader) {
                 // The wildcard's capture is the item id, and single is true, so only a non-folder
                 // item accepts the PUT.
                 receive(request, response, reader, QString::fromStdString(request.matches[1]),
                         true);
             })
        .setGate(gate);
    router
        .post("/upload/drive/v1/files",
              [this](const HttpRequest &request, HttpResponse &response,
                     const ContentReader &reader) {
                  // A folder's file arrives by POST, with the folder's id in the parent query
                  // parameter rather than in the path.
                  receive(request, response, reader,
                          QString::fromStdString(request.param("parent")), false);
              })
        .setGate(gate);
}

// Keeps only those comma-separated names in fields that exist in all, after trimming spaces;
// unknown names are dropped, and an empty or all-comma fields returns everything. Example: "id,
// title,bogus" on a file reply gives {id, title}.
QJsonObject DriveRoutes::selectFields(const QJsonObject &all, const std::string &fields)
{
    const QStringList wanted =
        QString::fromStdString(fields).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return all;
    QJsonObject selected;
    for (const QString &name : wanted) {
        const QString key = name.trimmed();
        if (all.contains(key))
            selected.insert(key, all.value(key));
    }
    return selected;
}

void DriveRoutes::about(const HttpRequest &request, HttpResponse &response)
{
    const std::optional<Account> account = BearerAuth::authenticate(request, m_context.accounts);
    if (!account) {
        BearerAuth::reject(response);
        return;
    }
    // Sizes go out as strings: the client reads the upload limit only from a JSON string,
    // and strings keep 64-bit values exact.
    const QJsonObject user{
        {QStringLiteral("displayName"), account->displayName},
        {QStringLiteral("emailAddress"), account->email},
        {QStringLiteral("isAuthenticatedUser"), QStringLiteral("true")},
        {QStringLiteral("picture"), QJsonObject{{QStringLiteral("url"), QString()}}}};
    // A single entry with type "*", so the account's per-upload size limit applies to every type.
    const QJsonArray sizes{QJsonObject{{QStringLiteral("type"), QStringLiteral("*")},
                                       {QStringLiteral("size"), text(account->maxPostSize)}}};
    HttpReply::json(
        response, 200,
        QJsonObject{{QStringLiteral("quotaBytesTotal"), text(account->quota)},
                    {QStringLiteral("quotaBytesUsed"), text(m_context.uploads.usage(account->id))},
                    {QStringLiteral("maxUploadSizes"), sizes},
                    {QStringLiteral("user"), user}});
}

void DriveRoutes::init(const HttpRequest &request, HttpResponse &response,
                       const ContentReader &reader)
{
    // Built before authentication so that a rejected request's body can still be discarded.
    BodyReader body(request, response, reader, m_context.bodyLimit(initLimit));
    const std::optional<Account> account = BearerAuth::authenticate(request, m_context.accounts);
    if (!account) {
        body.discard();
        BearerAuth::reject(response);
        return;
    }
    QByteArray json;
    // The body must fit initLimit (64 KiB); a longer, broken or failed body is answered with the
    // status BodyReader maps its result to.
    const BodyReader::Result result = body.readAll(initLimit, &json);
    if (result != BodyReader::Result::Complete) {
        HttpReply::error(response, BodyReader::statusFor(result), "invalid_request");
        return;
    }

    // An empty body is a single file; otherwise a JSON object with optional string members.
    QString mimeType;
    QString description;
    // A body of whitespace alone counts as empty, so it also makes an item with no type or
    // description.
    if (!json.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        const QJsonObject object = document.object();
        const QJsonValue mime = object.value(QStringLiteral("mimeType"));
        const QJsonValue given = object.value(QStringLiteral("description"));
        // Answered with 400: unparseable JSON, a non-object, a non-string mimeType or description,
        // or a description over 4096 characters. Absent members stay empty strings.
        if (error.error != QJsonParseError::NoError || !document.isObject() ||
            !(mime.isUndefined() || mime.isString()) ||
            !(given.isUndefined() || given.isString()) ||
            given.toString().size() > maxDescriptionLength) {
            HttpReply::error(response, 400, "invalid_request");
            return;
        }
        mimeType = mime.toString();
        description = given.toString();
    }

    // Sent again under its key, an init gets the item its first attempt created.
    const QString requestKey = QString::fromStdString(request.header("Idempotency-Key"));
    if (!requestKey.isEmpty() && !UploadStore::isValidRequestKey(requestKey)) {
        HttpReply::error(response, 400, "invalid_request");
        return;
    }
    // Only the exact folder MIME type makes a folder; any other type given is simply stored as the
    // type of a single-file item.
    const bool folder = mimeType == QLatin1String(folderMimeType);
    bool throttled = false;
    const std::optional<UploadItem> item = m_context.uploads.createItem(
        account->id, folder, mimeType, description, &throttled, requestKey);
    // Checked before the item, so a throttled attempt answers 429 with a one-minute Retry-After
    // rather than 500.
    if (throttled) {
        response.setHeader("Retry-After", "60");
        HttpReply::error(response, 429, "too_many_requests");
        return;
    }
    if (!item) {
        HttpReply::error(response, 500, "server_error");
        return;
    }
    AccessLog::event(QStringLiteral("account %1 created %2 %3")
                         .arg(QString::number(account->id),
                              item->folder ? QStringLiteral("folder") : QStringLiteral("item"),
                              item->id));
    // direct=1 switches the alternateLink from the item's page to its direct link.
    const bool direct = request.param("direct") == "1";
    const QJsonObject all{{QStringLiteral("id"), item->id},
                          {QStringLiteral("alternateLink"),
                           direct ? m_links.direct(item->id) : m_links.page(item->id)},
                          {QStringLiteral("selfLink"), m_links.self(item->id)},
                          {QStringLiteral("mimeType"), item->mimeType},
                          {QStringLiteral("description"), item->description}};
    HttpReply::json(response, 200, selectFields(all, request.param("fields")));
}

void DriveRoutes::describe(const HttpRequest &request, HttpResponse &response)
{
    const std::optional<Account> account = BearerAuth::authenticate(request, m_context.accounts);
    if (!account) {
        BearerAuth::reject(response);
        return;
    }
    const std::optional<UploadItem> item =
        m_context.uploads.item(QString::fromStdString(request.matches[1]));
    // Someone else's item looks exactly like a missing one.
    if (!item || item->accountId != account->id) {
        HttpReply::error(response, 404, "not_found");
        return;
    }
    QJsonArray files;
    // Each stored file is listed with its id, name, size as a string and a download URL under the
    // item.
    for (const UploadedFile &file : m_context.uploads.files(item->id))
        files.append(QJsonObject{{QStringLiteral("id"), file.id},
                                 {QStringLiteral("title"), file.name},
                                 {QStringLiteral("fileSize"), text(file.size)},
                                 {QStringLiteral("downloadUrl"), m_links.file(item->id, file.id)}});
    const QJsonObject all{{QStringLiteral("id"), item->id},
                          {QStringLiteral("alternateLink"), m_links.page(item->id)},
                          {QStringLiteral("selfLink"), m_links.self(item->id)},
                          {QStringLiteral("mimeType"), item->mimeType},
                          {QStringLiteral("description"), item->description},
                          {QStringLiteral("createdDate"), text(item->created)},
                          {QStringLiteral("files"), files}};
    HttpReply::json(response, 200, selectFields(all, request.param("fields")));
}

void DriveRoutes::receive(const HttpRequest &request, HttpResponse &response,
                          const ContentReader &reader, const QString &itemId, bool single)
{
    BodyReader body(request, response, reader, m_context.serverLimit);
    // Every early refusal discards the unread body before writing the error.
    const auto refuse = [&](int status, const char *code) {
        body.discard();
        HttpReply::error(response, status, code);
    };
    const std::optional<Account> account = BearerAuth::authenticate(request, m_context.accounts);
    if (!account) {
        body.discard();
        BearerAuth::reject(response);
        return;
    }
    const std::optional<UploadItem> item = m_context.uploads.item(itemId);
    if (!item || item->accountId != account->id)
        return refuse(404, "not_found");
    // A single item takes one PUT; a folder takes POSTs, one per file.
    if (single == item->folder)
        return refuse(409, "wrong_item_kind");
    // Builds the success reply: for a single item the reported id is the item's own, for a folder
    // it is the new file's, and downloadUrl names both.
    const auto stored = [&](const QString &fileId, const QString &name, qint64 size) {
        const QJsonObject all{{QStringLiteral("id"), single ? item->id : fileId},
                              {QStringLiteral("title"), name},
                              {QStringLiteral("fileSize"), text(size)},
                              {QStringLiteral("downloadUrl"), m_links.file(item->id, fileId)}};
        HttpReply::json(response, 200, selectFields(all, request.param("fields")));
    };
    // A request sent again under its key (the balancer resends one whose instance died before
    // answering) gets the answer of the attempt that stored it.
    const QString requestKey = QString::fromStdString(request.header("Idempotency-Key"));
    if (!requestKey.isEmpty() && !UploadStore::isValidRequestKey(requestKey))
        return refuse(400, "invalid_request");
    // Looked up before the already-uploaded and size checks, so a repeat of a stored upload gets
    // its earlier reply instead of a 409 or 413.
    if (const std::optional<UploadedFile> earlier =
            m_context.uploads.storedFor(item->id, requestKey)) {
        body.discard();
        return stored(earlier->id, earlier->name, earlier->size);
    }
    // A single item with any stored file takes no more content; commit can still answer Conflict
    // later.
    if (single && !m_context.uploads.files(item->id).isEmpty())
        return refuse(409, "already_uploaded");

    // The room is the smaller of what the per-item limit and the quota still allow, floored at
    // zero. Example: maxPostSize 100 with 30 already in the item, quota 1000 with 950 used:
    // itemRoom 70, quotaRoom 50, room 50, and an oversize answer says quota_exceeded.
    const qint64 itemRoom = account->maxPostSize - m_context.uploads.itemSize(item->id);
    const qint64 quotaRoom = account->quota - m_context.uploads.usage(account->id);
    const qint64 room = std::max<qint64>(0, std::min(itemRoom, quotaRoom));
    const char *tooLarge = itemRoom <= quotaRoom ? "file_too_large" : "quota_exceeded";
    // A declared length over the room is refused before any byte is read; a body that sends more
    // than it declared is still bounded by the room passed to readInto below.
    if (body.declaredLength() > room)
        return refuse(413, tooLarge);

    // The name comes from the Content-Disposition filename and passes through sanitize before it
    // is stored or echoed back.
    const QString name = ContentDisposition::sanitize(
        ContentDisposition::fileName(request.header("Content-Disposition")));
    const QString temporaryPath = m_context.uploads.newTemporaryPath();
    QFile file(temporaryPath);
    // NewOnly fails if the path already exists, so no existing file is overwritten, and owner-only
    // permissions are set before any content is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return refuse(500, "server_error");
    qint64 size = 0;
    // room is the limit for this read, and size receives the number of bytes written.
    BodyReader::Result result = body.readInto(&file, room, &size);
    // On disk before the commit: a 200 stands for content that survives a crash, and each
    // upload flushes its own file while others are received.
    if (result == BodyReader::Result::Complete &&
        (!file.flush() || ::fdatasync(file.handle()) != 0))
        result = BodyReader::Result::WriteFailed;
    file.close();
    // Checked after close, which also flushes, so a late write error still fails the upload.
    if (result == BodyReader::Result::Complete && file.error() != QFileDevice::NoError)
        result = BodyReader::Result::WriteFailed;
    if (result != BodyReader::Result::Complete) {
        QFile::remove(temporaryPath);
        // TooLarge keeps the oversize code chosen above, Malformed becomes invalid_request, and
        // write and other failures become server_error; the status comes from BodyReader.
        const char *code = result == BodyReader::Result::TooLarge    ? tooLarge
                           : result == BodyReader::Result::Malformed ? "invalid_request"
                                                                     : "server_error";
        HttpReply::error(response, BodyReader::statusFor(result), code);
        return;
    }

    QString fileId;
    // commit decides again, with outcomes mirroring the checks above: Repeated answers with the
    // file an earlier attempt under the key stored, and Conflict, TooLarge and OverQuota get the
    // same codes as the early refusals.
    switch (
        m_context.uploads.commit(*item, *account, temporaryPath, name, size, &fileId, requestKey)) {
    case UploadStore::Commit::Stored:
        break;
    case UploadStore::Commit::Repeated:
        return stored(fileId, name, size);
    case UploadStore::Commit::Conflict:
        return HttpReply::error(response, 409, "already_uploaded");
    case UploadStore::Commit::TooLarge:
        return HttpReply::error(response, 413, "file_too_large");
    case UploadStore::Commit::OverQuota:
        return HttpReply::error(response, 413, "quota_exceeded");
    case UploadStore::Commit::Failed:
        return HttpReply::error(response, 500, "server_error");
    }
    AccessLog::event(QStringLiteral("account %1 stored %2 bytes in %3")
                         .arg(QString::number(account->id), QString::number(size), item->id));
    stored(fileId, name, size);
}

void DriveRoutes::historyCode(const HttpRequest &request, HttpResponse &response,
                              const ContentReader &reader)
{
    // The body is discarded unread before authentication, because this route takes no input from
    // it.
    BodyReader(request, response, reader, m_context.bodyLimit(initLimit)).discard();
    const std::optional<Account> account = BearerAuth::authenticate(request, m_context.accounts);
    if (!account) {
        BearerAuth::reject(response);
        return;
    }
    const QString code = m_context.accounts.issueHistoryCode(account->id);
    // An empty code means the account store could not issue one.
    if (code.isEmpty()) {
        HttpReply::error(response, 500, "server_error");
        return;
    }
    // expires_in is AccountStore::historyCodeSeconds, sent as a JSON number rather than a string.
    HttpReply::json(response, 200,
                    QJsonObject{{QStringLiteral("code"), code},
                                {QStringLiteral("expires_in"), AccountStore::historyCodeSeconds}});
}
