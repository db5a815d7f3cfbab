#pragma once

#include <QLoggingCategory>

// Traces of the voice comments ("zelto.audio").
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
