// The `zelto` that users, desktop entries and scripts start. When Zelto already runs, it hands
// its arguments to the running instance and exits, without loading Qt: that keeps a second
// launch (a hotkey bound to `zelto -screen`, a file manager's "upload") down to a few
// milliseconds. Otherwise it replaces itself with the program (same process id). Names that
// are not there, or cannot be passed on, are reported here and make the status 1; the program
// then still starts, on its own, so the status can say so. Everything else that needs an
// answer on the terminal (-help, -beta, -server checks, no display) is left to the program, so
// there is one place that decides it.
#include "common/instancesocket.h"
#include "handoverencoder.h"
#include "launcharguments.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char kProgramName[] = "zelto-app";

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// The same rule as the program's: a non-X platform plugin needs no X display, and a Wayland
// session (where the program picks its Wayland platform) has a display of its own.
bool hasDisplay()
{
    const std::string platform = environment("QT_QPA_PLATFORM");
    if (!platform.empty() && platform.compare(0, 3, "xcb") != 0)
        return true;
    if (platform.empty() && !environment("WAYLAND_DISPLAY").empty())
        return true;
    return !environment("DISPLAY").empty();
}

std::string currentFolder()
{
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool writeAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = write(fd, data.data() + done, data.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

// True when a running instance took the arguments.
bool handOver(const std::string &folder, const std::vector<std::string> &arguments)
{
    // The same rule as the program's; no folder means no instance to hand over to.
    const std::string path = InstanceSocket::path(false);
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        // Whoever else listens there would receive the names: only this user's instance may.
        if (InstanceSocket::peerIsThisUser(fd))
            sent = writeAll(fd, encodeHandOver(folder, arguments));
        else
            std::fprintf(stderr, "zelto: another user listens on %s; nothing handed over\n",
                         path.c_str());
    }
    // Closing is the end of the message for the receiver.
    close(fd);
    return sent;
}

// The program lies beside the launcher (build tree) or in libexec/zelto (installed).
std::string programPath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t size = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    if (size <= 0)
        return kProgramName;
    std::string self(buffer.data(), size_t(size));
    const std::string folder = self.substr(0, self.rfind('/'));
    const std::string beside = folder + "/" + kProgramName;
    if (access(beside.c_str(), X_OK) == 0)
        return beside;
    return folder + "/../" ZELTO_LIBEXEC_SUBDIR "/zelto/" + kProgramName;
}

bool leftToTheProgram(const std::vector<std::string> &arguments)
{
    for (const std::string &argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "-help" || argument == "-beta" || argument == "-server" ||
            argument == "-ca-file" || argument == "-verbose")
            return true;
    }
    return false;
}

// Reports each name that is not there; true when all are.
bool namesExist(const std::vector<std::string> &names)
{
    bool all = true;
    for (const std::string &name : names) {
        struct stat info
        {
        };
        if (stat(name.c_str(), &info) != 0) {
            std::fprintf(stderr, "zelto: %s: %s\n", LaunchArguments::printable(name).c_str(),
                         std::strerror(errno));
            all = false;
        }
    }
    return all;
}

// Starts the program in a session of its own without waiting for it: it stays in the tray
// while this launch's status reports what was wrong. False when it could not be started.
bool startDetached(const std::string &program, char *argv[])
{
    // Closed by a successful exec: a byte on it is the child's errno.
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(status[0]);
        close(status[1]);
        return false;
    }
    if (child == 0) {
        close(status[0]);
        setsid();
        // Nothing holds on to the caller's terminal or pipes: `$(zelto ...)` returns, and a
        // closed pipe cannot stop the program.
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execv(program.c_str(), argv);
        const int error = errno;
        (void)!write(status[1], &error, sizeof error);
        _exit(127);
    }
    close(status[1]);
    int error = 0;
    ssize_t got;
    do
        got = read(status[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(status[0]);
    if (got > 0) {
        errno = error;
        return false;
    }
    return true;
}

[[noreturn]] void cannotStart(const std::string &program)
{
    std::fprintf(stderr, "zelto: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    std::exit(127);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string program = programPath();
    // Without a display the program only says so; there is nothing to check or hand over.
    if (!hasDisplay()) {
        argv[0] = const_cast<char *>(program.c_str());
        execv(program.c_str(), argv);
        cannotStart(program);
    }

    std::string folder = currentFolder();
    const bool folderIsText = !folder.empty() && isValidUtf8(folder);
    const LaunchArguments launch(std::vector<std::string>(argv + 1, argv + argc), folderIsText);
    bool complete = launch.problems().empty();
    for (const std::string &problem : launch.problems())
        std::fprintf(stderr, "zelto: %s\n", problem.c_str());
    complete = namesExist(launch.names()) && complete;

    // Relative names were left out above when the folder's name is no text.
    if (!folderIsText)
        folder = "/";
    if (!leftToTheProgram(launch.kept()) && handOver(folder, launch.kept()))
        return complete ? 0 : 1;

    std::vector<char *> arguments{const_cast<char *>(program.c_str())};
    for (const std::string &argument : launch.kept())
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    if (complete) {
        execv(program.c_str(), arguments.data());
        cannotStart(program);
    }
    if (!startDetached(program, arguments.data()))
        cannotStart(program);
    return 1;
}
