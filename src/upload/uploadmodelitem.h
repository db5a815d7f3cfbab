#pragma once

class HandlerUpload;

// One row of the upload model: the handler it shows (not owned) and the archive figures a
// worker last reported.
class UploadModelItem
{
public:
    void setUploader(HandlerUpload *uploader) { m_uploader = uploader; }
    HandlerUpload *uploader() const { return m_uploader; }
    void setArchiveProgress(unsigned long long done, unsigned long long total);
    bool archiving() const { return m_archiving; }

    // The handler's bytes (or percent while packing) done, and its total.
    unsigned long long download() const;
    unsigned long long total() const;

private:
    unsigned long long m_archiveDone = 0;
    unsigned long long m_archiveTotal = 0;
    HandlerUpload *m_uploader = nullptr;
    bool m_archiving = false;
};
