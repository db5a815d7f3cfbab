#pragma once

#include <string>
#include <vector>

// The hand-over message in plain C++ for the launcher, which loads no Qt:
// {"folder": FOLDER, "arguments": [ARG, ...]} as HandOverMessage reads it. Bytes are passed
// through as they are, except '"', '\' and control characters, which are escaped.
std::string encodeHandOver(const std::string &folder, const std::vector<std::string> &arguments);
