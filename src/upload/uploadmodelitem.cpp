/*
 * Keeps a row's last archive figures and reads byte counts from its handler, giving zero for a
 * missing handler or a negative count.
 */
#include "upload/uploadmodelitem.h"

#include "upload/handlerupload.h"

void UploadModelItem::setArchiveProgress(unsigned long long done, unsigned long long total)
{
    m_archiveDone = done;
    m_archiveTotal = total;
    // Equal counts end packing, so 0 of 0 is not archiving.
    m_archiving = done != total;
}

unsigned long long UploadModelItem::download() const
{
    return m_uploader ? static_cast<unsigned long long>(qMax<qint64>(0, m_uploader->upload())) : 0;
}

unsigned long long UploadModelItem::total() const
{
    return m_uploader ? static_cast<unsigned long long>(qMax<qint64>(0, m_uploader->total())) : 0;
}
