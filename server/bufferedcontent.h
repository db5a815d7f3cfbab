#pragma once

#include "contentreader.h"

#include <string>

// A body that is already in memory, handed out in blocks of a given size: for bodies read
// outside a connection, such as the corpus of the fuzz targets.
class BufferedContent : public ContentReader
{
public:
    explicit BufferedContent(std::string data, size_t blockSize = 4096)
        : m_data(std::move(data)), m_blockSize(blockSize ? blockSize : 1)
    {
    }

    bool read(const Sink &sink) const override
    {
        for (size_t offset = 0; offset < m_data.size(); offset += m_blockSize) {
            if (!sink(m_data.data() + offset, std::min(m_blockSize, m_data.size() - offset)))
                return false;
        }
        return true;
    }

private:
    std::string m_data;
    size_t m_blockSize;
};
