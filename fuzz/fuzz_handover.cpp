// The hand-over message: any bytes a local process may send must be read safely, and whatever
// the launcher writes must come back as exactly the same folder and arguments.

#include "app/handovermessage.h"
#include "handoverencoder.h"

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <cstdint>
#include <string>
#include <vector>

namespace {
// UTF-8 decoded as the hand-over's JSON reader decodes it: a leading byte-order mark is a
// character like any other (QString::fromUtf8 would drop it).
bool decodeExactly(const std::string &bytes, QString *text)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.data(), int(bytes.size()), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 &&
           text->toUtf8() == QByteArray::fromStdString(bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), int(size));
    HandOverMessage ignored;
    HandOverMessage::decode(raw, &ignored);

    // The same bytes as a launch: the folder, then arguments, separated by NUL (argv cannot
    // hold NUL). The launcher passes on only what it takes for UTF-8, so it must agree with
    // the receiving side on what is text: nothing it sends may be dropped, nothing it leaves
    // out could have been read.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    }
    bool allText = true;
    std::vector<QString> texts(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool text = decodeExactly(parts[i], &texts[i]);
        if (isValidUtf8(parts[i]) != text)
            __builtin_trap();
        allText = allText && text;
    }
    if (!allText)
        return 0;
    const std::vector<std::string> arguments(parts.begin() + 1, parts.end());
    HandOverMessage message;
    if (!HandOverMessage::decode(QByteArray::fromStdString(encodeHandOver(parts[0], arguments)),
                                 &message))
        __builtin_trap();
    if (message.folder() != texts[0] || message.arguments().size() != int(arguments.size()))
        __builtin_trap();
    for (size_t i = 0; i < arguments.size(); ++i)
        if (message.arguments().at(int(i)) != texts[i + 1])
            __builtin_trap();
    return 0;
}
