#pragma once

#include <string>
#include <vector>

// A launch's arguments as the launcher checks them before it hands them over or starts the
// program: which of them the program reads as file names (CommandLine's rules, kept in step),
// and which cannot be passed on at all. The hand-over is text (JSON), and the program could
// not open a name that is not valid UTF-8 either, so such arguments are left out and
// reported; every other argument goes on as given.
class LaunchArguments
{
public:
    // `folderIsText`: whether the launch folder's name is valid UTF-8; when it is not,
    // relative names cannot be resolved on the other side and are left out too.
    LaunchArguments(std::vector<std::string> arguments, bool folderIsText);

    // The arguments to hand over or to pass to the program.
    const std::vector<std::string> &kept() const { return m_kept; }
    // One message per argument left out, for standard error.
    const std::vector<std::string> &problems() const { return m_problems; }
    // The kept arguments that the program reads as file names.
    const std::vector<std::string> &names() const { return m_names; }

    // The argument as it can be printed: bytes that are not UTF-8 as \xNN.
    static std::string printable(const std::string &argument);

private:
    std::vector<std::string> m_kept;
    std::vector<std::string> m_problems;
    std::vector<std::string> m_names;
};
