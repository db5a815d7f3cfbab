/*
 * Parses a multipart/form-data body incrementally as a state machine: Preamble, then
 * AfterDelimiter, Head and Content for each part, until the closing delimiter leads to Epilogue or
 * any error to Failed. feed() appends each block to m_buffer, and parse() consumes all it can,
 * keeping back only bytes that may begin a delimiter, so memory stays near the head limit however
 * large the parts are. Each finished head goes to the part handler with its name and file name,
 * and content follows through the data handler; a false return from either fails the parse.
 * finish() only reports whether the closing delimiter was reached.
 */
#include "multipartparser.h"

#include "contentdisposition.h"

#include <strings.h>

namespace {
// ASCII-only and length-preserving, so an index found in the lowered text points at the same place
// in the original, which boundaryOf relies on.
std::string lower(std::string text)
{
    for (char &c : text)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
} // namespace

MultipartParser::MultipartParser(const std::string &boundary, PartHandler onPart,
                                 DataHandler onData)
    : m_delimiter("\r\n--" + boundary), m_onPart(std::move(onPart)), m_onData(std::move(onData))
{
    // The first delimiter may open the body without a line break before it.
    m_buffer = "\r\n";
    // An empty boundary would leave the delimiter as just CRLF and two dashes, so the parser
    // starts out failed.
    if (boundary.empty())
        m_state = State::Failed;
}

std::string MultipartParser::boundaryOf(const std::string &contentType)
{
    const std::string text = lower(contentType);
    const size_t at = text.find("boundary=");
    if (at == std::string::npos)
        return std::string();
    // The value starts 9 characters past the match, the length of "boundary=", and is cut from the
    // original text so its case is kept; boundary="a;b" gives a;b, while boundary=xyz ;
    // charset=utf-8 stops at the semicolon and trims to xyz.
    std::string value = contentType.substr(at + 9);
    if (!value.empty() && value.front() == '"') {
        const size_t close = value.find('"', 1);
        if (close == std::string::npos)
            return std::string();
        value = value.substr(1, close - 1);
    } else {
        value = trimmed(value.substr(0, value.find(';')));
    }
    // RFC 2046: 1 to 70 characters.
    if (value.empty() || value.size() > 70)
        return std::string();
    return value;
}

bool MultipartParser::feed(const char *data, size_t length)
{
    if (m_state == State::Failed)
        return false;
    if (m_state == State::Epilogue)
        return true;
    m_buffer.append(data, length);
    if (!parse()) {
        m_state = State::Failed;
        m_buffer.clear();
        return false;
    }
    return true;
}

bool MultipartParser::finish()
{
    return m_state == State::Epilogue;
}

bool MultipartParser::parse()
{
    for (;;) {
        switch (m_state) {
        case State::Preamble: {
            const size_t at = m_buffer.find(m_delimiter);
            if (at == std::string::npos) {
                // Keep what could be the start of a delimiter; a preamble is not kept.
                if (m_buffer.size() >= m_delimiter.size())
                    m_buffer.erase(0, m_buffer.size() - m_delimiter.size() + 1);
                return true;
            }
            m_buffer.erase(0, at + m_delimiter.size());
            m_state = State::AfterDelimiter;
            break;
        }
        case State::AfterDelimiter: {
            // Two bytes decide between the closing "--" and the line break that opens a part's
            // head.
            if (m_buffer.size() < 2)
                return true;
            if (m_buffer.compare(0, 2, "--") == 0) {
                m_buffer.clear();
                m_state = State::Epilogue;
                return true;
            }
            const size_t end = m_buffer.find("\r\n");
            if (end == std::string::npos)
                return m_buffer.size() <= 64; // only padding may follow a delimiter
            if (!trimmed(m_buffer.substr(0, end)).empty())
                return false;
            m_buffer.erase(0, end + 2);
            m_state = State::Head;
            break;
        }
        case State::Head: {
            // Passing end + 2 keeps the last header line's CRLF, so parseHead can end every line
            // at a CRLF.
            const size_t end = m_buffer.find("\r\n\r\n");
            if (end == std::string::npos)
                return m_buffer.size() <= maxHeadBytes;
            // The wait above bounds the buffer; this check bounds a head whose end arrived in the
            // same block.
            if (end > maxHeadBytes || !parseHead(m_buffer.substr(0, end + 2)))
                return false;
            m_buffer.erase(0, end + 4);
            m_state = State::Content;
            break;
        }
        case State::Content: {
            const size_t at = m_buffer.find(m_delimiter);
            if (at == std::string::npos) {
                // Everything but a possible start of the delimiter belongs to the part.
                const size_t keep = m_delimiter.size() - 1;
                if (m_buffer.size() > keep) {
                    const size_t give = m_buffer.size() - keep;
                    if (!m_onData(m_buffer.data(), give))
                        return false;
                    m_buffer.erase(0, give);
                }
                return true;
            }
            // The CRLF before the delimiter belongs to the delimiter, so a part's content never
            // gets that final line break.
            if (at > 0 && !m_onData(m_buffer.data(), at))
                return false;
            m_buffer.erase(0, at + m_delimiter.size());
            m_state = State::AfterDelimiter;
            break;
        }
        case State::Epilogue:
            m_buffer.clear();
            return true;
        case State::Failed:
            return false;
        }
    }
}

bool MultipartParser::parseHead(const std::string &head)
{
    std::string name;
    std::string fileName;
    bool named = false;
    size_t start = 0;
    // The head always ends in CRLF, so find never misses and start lands exactly on head.size(); a
    // line without a colon fails, only Content-Disposition is read, and when it repeats the last
    // one wins.
    while (start < head.size()) {
        const size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end - start);
        start = end + 2;
        if (line.empty())
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        if (strcasecmp(trimmed(line.substr(0, colon)).c_str(), "Content-Disposition") != 0)
            continue;
        const std::string value = trimmed(line.substr(colon + 1));
        if (strncasecmp(value.c_str(), "form-data", 9) != 0)
            return false;
        const std::string quotedName = ContentDisposition::parameter(value, "name");
        if (quotedName.empty())
            return false;
        name = quotedName;
        fileName = ContentDisposition::parameter(value, "filename");
        named = true;
    }
    // A head without Content-Disposition fails the body, and the part handler runs once per head.
    return named && m_onPart(name, fileName);
}
