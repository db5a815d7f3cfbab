#include "launcharguments.h"

#include "handoverencoder.h"

#include <algorithm>
#include <cstdio>

namespace {

using Positions = std::vector<size_t>;

// The program drops these paths unread (screenshotfilter).
bool isTemporaryScreenshot(const std::string &path)
{
    const bool inTempFolder = path.find("/TemporaryItems/") != std::string::npos ||
                              path.find("/var/folders/") != std::string::npos;
    return inTempFolder && path.find("screencaptureui") != std::string::npos;
}

// The file names of a launch by the program's rules (CommandLine::request), as positions.
// `values` gets the positions of switch values (-ca-file PATH, -server URL).
Positions namePositions(const std::vector<std::string> &arguments, Positions *values,
                        bool *openAudio)
{
    Positions options;
    Positions literal; // after "--"
    bool afterEnd = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (!afterEnd && arguments[i] == "--")
            afterEnd = true;
        else if (afterEnd)
            literal.push_back(i);
        else if (arguments[i] != "-verbose")
            options.push_back(i);
    }
    const auto find = [&](const char *name) {
        return std::find_if(options.begin(), options.end(),
                            [&](size_t i) { return arguments[i] == name; });
    };
    const auto has = [&](const char *name) { return find(name) != options.end(); };
    for (const char *name : {"-ca-file", "-server"}) {
        auto at = find(name);
        if (at == options.end())
            continue;
        at = options.erase(at);
        if (at != options.end()) {
            values->push_back(*at);
            options.erase(at);
        }
    }

    if (has("-help"))
        return {};
    const auto beta = find("-beta");
    if (beta != options.end() && beta + 2 >= options.end())
        return {};
    if ((options.empty() && literal.empty()) || has("-updcomp"))
        return {};
    const auto edit = find("-edit");
    if (edit != options.end()) {
        // The picture to open is the value after the switch, or the first name after "--".
        if (edit + 1 != options.end())
            return {*(edit + 1)};
        return literal.empty() ? Positions{} : Positions{literal.front()};
    }
    if (has("-o")) {
        // The voice file is the first name, before the switch or after it.
        *openAudio = true;
        for (size_t i : options)
            if (arguments[i] != "-o")
                return {i};
        return literal.empty() ? Positions{} : Positions{literal.front()};
    }
    Positions names;
    if (has("-z")) {
        for (size_t i : options)
            if (arguments[i] != "-z")
                names.push_back(i);
        names.insert(names.end(), literal.begin(), literal.end());
        return names;
    }
    if (has("-full-screen") || has("-quick-screen") || has("-screen"))
        return {};
    options.insert(options.end(), literal.begin(), literal.end());
    for (size_t i : options)
        if (!isTemporaryScreenshot(arguments[i]))
            names.push_back(i);
    return names;
}

bool contains(const Positions &positions, size_t i)
{
    return std::find(positions.begin(), positions.end(), i) != positions.end();
}

} // namespace

LaunchArguments::LaunchArguments(std::vector<std::string> arguments, bool folderIsText)
{
    Positions values;
    bool openAudio = false;
    const Positions names = namePositions(arguments, &values, &openAudio);

    // Switch values go to the program itself, never over the hand-over; it reports them.
    std::vector<bool> keep(arguments.size(), true);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (contains(values, i))
            continue;
        if (!isValidUtf8(argument)) {
            keep[i] = false;
            m_problems.push_back(printable(argument) + ": not valid UTF-8, left out");
        } else if (!folderIsText && contains(names, i) && argument.compare(0, 1, "/") != 0) {
            keep[i] = false;
            m_problems.push_back(printable(argument) +
                                 ": the current folder's name is not valid UTF-8, left out");
        }
    }
    // With -o the first argument is the file to open: without it nothing is opened, and no
    // other argument may take its place.
    if (openAudio && !keep[names.front()]) {
        for (size_t i = 0; i < arguments.size(); ++i)
            if (!contains(values, i) && arguments[i] != "-verbose" && arguments[i] != "-server" &&
                arguments[i] != "-ca-file")
                keep[i] = false;
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (!keep[i])
            continue;
        m_kept.push_back(arguments[i]);
        if (contains(names, i))
            m_names.push_back(arguments[i]);
    }
}

std::string LaunchArguments::printable(const std::string &argument)
{
    std::string shown;
    for (size_t i = 0; i < argument.size();) {
        // The longest valid sequence from here, else one byte escaped.
        size_t length = 1;
        const auto lead = static_cast<unsigned char>(argument[i]);
        if (lead >= 0xf0)
            length = 4;
        else if (lead >= 0xe0)
            length = 3;
        else if (lead >= 0xc0)
            length = 2;
        if (i + length <= argument.size() && isValidUtf8(argument.substr(i, length))) {
            shown += argument.substr(i, length);
            i += length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", lead);
            shown += escaped;
            ++i;
        }
    }
    return shown;
}
