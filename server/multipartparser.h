#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Streams a multipart/form-data body: the name of each part as its head ends, then its
// content in blocks. Fed in blocks of any size; the outcome is known after finish().
class MultipartParser
{
public:
    // Return false to stop parsing.
    using PartHandler = std::function<bool(const std::string &name, const std::string &fileName)>;
    using DataHandler = std::function<bool(const char *data, size_t length)>;

    static constexpr size_t maxHeadBytes = 8 * 1024;

    MultipartParser(const std::string &boundary, PartHandler onPart, DataHandler onData);

    // The boundary parameter of a multipart Content-Type, or "" when there is none (or it
    // is not a valid boundary).
    static std::string boundaryOf(const std::string &contentType);

    // False once the body is malformed or a handler stopped it.
    bool feed(const char *data, size_t length);
    // True when the body was complete (its closing delimiter seen) and well-formed.
    bool finish();

private:
    enum class State { Preamble, AfterDelimiter, Head, Content, Epilogue, Failed };

    bool parse();
    bool parseHead(const std::string &head);

    std::string m_delimiter; // "\r\n--" + boundary
    PartHandler m_onPart;
    DataHandler m_onData;
    std::string m_buffer;
    State m_state = State::Preamble;
};
