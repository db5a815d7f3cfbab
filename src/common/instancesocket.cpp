/*
 * Finds the per-user path of the single-instance socket and checks who connects to it, using only
 * POSIX calls and the standard library. path() takes the runtime folder when it exists. Otherwise
 * it makes or checks a folder under the temporary folder, and refuses that folder unless it is a
 * real directory owned by this user with no group or other permissions.
 */
#include "common/instancesocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    // An unset variable reads as empty, and callers treat that like a missing one.
    return value ? value : "";
}

bool isDirectory(const std::string &path)
{
    struct stat info
    {
    };
    // stat follows links, so a link to a folder counts as a folder here.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void report(std::string *problem, const std::string &text)
{
    if (problem)
        *problem = text;
}

} // namespace

std::string InstanceSocket::path(bool create, std::string *problem)
{
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (isDirectory(runtime))
        return runtime + "/ZeltoApp";

    std::string temp = environment("TMPDIR");
    if (temp.empty())
        temp = "/tmp";
    // Trailing slashes are cut but a lone "/" is kept: "/tmp//" gives "/tmp/zelto-1000" and "/"
    // gives "//zelto-1000".
    while (temp.size() > 1 && temp.back() == '/')
        temp.pop_back();
    const std::string folder = temp + "/zelto-" + std::to_string(getuid());
    // An existing folder (EEXIST) passes this step and is judged by the checks below like a new
    // one.
    if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        report(problem, "cannot create " + folder + ": " + std::strerror(errno));
        return std::string();
    }
    // Not followed: a link is someone else's choice of folder.
    struct stat info
    {
    };
    if (lstat(folder.c_str(), &info) != 0) {
        report(problem, folder + ": " + std::strerror(errno));
        return std::string();
    }
    // The 077 bits are the group and other permissions; any of them set, another owner or a
    // non-folder rejects the folder.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        report(problem, folder + " is not a folder that only this user may enter");
        return std::string();
    }
    return folder + "/ZeltoApp";
}

bool InstanceSocket::peerIsThisUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED reports the peer's credentials on Linux; a short answer is refused too.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof credentials && credentials.uid == getuid();
}
