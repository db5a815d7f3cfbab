#pragma once

#include <QAbstractListModel>
#include <QList>

class HandlerUpload;
class UploadModelItem;

// One row per running upload handler, in the order they started: its progress and whether it
// still packs an archive. Handlers join through addItem() and leave when they complete or
// stop; the model never owns them.
class UploadModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int countItem READ countItem NOTIFY countItemChanged)

public:
    enum Role { DownloadRole = 0, TotalRole = 1, UploaderRole = 2, ArchiveRole = 3 };

    explicit UploadModel(QObject *parent = nullptr);
    ~UploadModel() override;

    void addItem(HandlerUpload *handler);
    int countItem() const { return m_items.size(); }
    // The row's item, or nullptr outside the rows.
    UploadModelItem *item(int row) const { return m_items.value(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setArchiveProgress(HandlerUpload *, unsigned long long, unsigned long long) {}

signals:
    void countItemChanged();
    // The last row is gone.
    void uploadComplete();
    void updateData();

private slots:
    void removeItem(HandlerUpload *handler);
    void update();

private:
    QList<UploadModelItem *> m_items;
};
