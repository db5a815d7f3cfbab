/*
 * Defines the voice-comment log category, with debug messages off by default.
 */
#include "audio/audiotrace.h"

Q_LOGGING_CATEGORY(lcAudio, "zelto.audio", QtInfoMsg)
