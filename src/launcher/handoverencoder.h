#pragma once

#include <string>
#include <vector>

// The hand-over message in plain C++ for the launcher, which loads no Qt:
// {"folder": FOLDER, "arguments": [ARG, ...]} as HandOverMessage reads it. Bytes are passed
// through as they are, except '"', '\' and control characters, which are escaped. Every string
// must be valid UTF-8: the receiver drops a message that is not.
std::string encodeHandOver(const std::string &folder, const std::vector<std::string> &arguments);

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): what the
// receiver reads as text.
bool isValidUtf8(const std::string &text);
