#pragma once

#include "httpresponse.h"

#include <QString>

// The parts of an uploaded screenshot-with-voice file (".zia"), so its page can show the
// capture and play the voice in the browser: the stored file is read in place, its lengths
// checked against its size, and one part is streamed with the type its first bytes show.
class VoiceCapture
{
public:
    enum Part { Image, Voice };

    static bool isVoiceCaptureName(const QString &name);
    // True when the file at `path` is a readable ".zia" with a PNG or JPEG image and a WAV
    // voice.
    static bool isPlayable(const QString &path);
    // False (and nothing set) when the file is not one, or the part cannot be read.
    static bool serve(HttpResponse &response, const QString &path, Part part);
};
