#pragma once

#include "httpresponse.h"

#include <QString>

#include <memory>

class QIODevice;

// The parts of an uploaded screenshot-with-voice file (".zia"), so its page can show the
// capture and play the voice in the browser: the stored content is read where it is (a seekable
// device from the file storage), its lengths checked against its size, and one part is
// streamed with the type its first bytes show.
class VoiceCapture
{
public:
    enum Part { Image, Voice };

    static bool isVoiceCaptureName(const QString &name);
    // True when `content` is a readable ".zia" with a PNG or JPEG image and a WAV voice.
    static bool isPlayable(std::unique_ptr<QIODevice> content);
    // False (and nothing set) when the content is not one, or the part cannot be read.
    static bool serve(HttpResponse &response, std::unique_ptr<QIODevice> content, Part part);
};
