/*
 * A list model with one row per upload handler, whose roles give its progress, total, handler
 * object and archive flag. addItem() adds a row and connects the handler. The row goes when the
 * handler reports completion, reports stopping or is destroyed. Each change resets the whole model
 * and emits updateData(), so views reread every row.
 */
#include "upload/uploadmodel.h"

#include "common/tracecategories.h"
#include "upload/handlerupload.h"
#include "upload/uploadmodelitem.h"

UploadModel::UploadModel(QObject *parent) : QAbstractListModel(parent) {}

UploadModel::~UploadModel()
{
    // The model owns its items.
    qDeleteAll(m_items);
}

void UploadModel::addItem(HandlerUpload *handler)
{
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
    auto *item = new UploadModelItem;
    item->setUploader(handler);
    m_items.append(item);
    connect(handler, &HandlerUpload::uploadProgress, this, &UploadModel::update);
    connect(handler, &HandlerUpload::uploadComplete, this, &UploadModel::removeItem);
    connect(handler, &HandlerUpload::uploadStoped, this, &UploadModel::removeItem);
    // A handler deleted without a word must not leave a dangling row.
    connect(handler, &QObject::destroyed, this,
            [this, handler] { removeItem(static_cast<HandlerUpload *>(handler)); });
    qCDebug(lcUpload) << "countItemChanged";
    emit countItemChanged();
    endInsertRows();
    // Refreshes the views once the row is in.
    update();
}

void UploadModel::removeItem(HandlerUpload *handler)
{
    beginResetModel();
    for (int row = 0; row < m_items.size(); ++row) {
        // Rows are matched by handler address; an unknown handler changes nothing but the reset.
        if (m_items.at(row)->uploader() == handler) {
            delete m_items.takeAt(row);
            // Disconnecting keeps a later report or destroyed() from looking for the row again.
            disconnect(handler, nullptr, this, nullptr);
            emit countItemChanged();
            break;
        }
    }
    // Emitted whenever the list is empty after the call, even if no row was removed.
    if (m_items.isEmpty())
        emit uploadComplete();
    endResetModel();
    update();
}

void UploadModel::update()
{
    // An empty reset makes views reread every row.
    beginResetModel();
    endResetModel();
    emit updateData();
}

int UploadModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int UploadModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant UploadModel::data(const QModelIndex &index, int role) const
{
    // Only valid indexes of this model within the list give data.
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.model() != this ||
        index.row() >= m_items.size())
        return QVariant();
    const UploadModelItem *item = m_items.at(index.row());
    switch (role) {
    case DownloadRole:
        return QVariant::fromValue(item->download());
    case TotalRole:
        return QVariant::fromValue(item->total());
    case UploaderRole:
        return QVariant::fromValue(static_cast<QObject *>(item->uploader()));
    case ArchiveRole:
        // A row without a handler gives false.
        return item->uploader() ? item->uploader()->archiveChange() : false;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> UploadModel::roleNames() const
{
    return {{DownloadRole, "download"},
            {TotalRole, "total"},
            {UploaderRole, "uploader"},
            {ArchiveRole, "archive"}};
}
