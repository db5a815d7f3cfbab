// The `zelto` that users, desktop entries and scripts start. When Zelto already runs, it hands
// its arguments to the running instance and exits, without loading Qt: that keeps a second
// launch (a hotkey bound to `zelto -screen`, a file manager's "upload") down to a few
// milliseconds. Otherwise it replaces itself with the program (same process id). Everything
// that needs an answer on the terminal (-help, -beta, -server checks, no display) is left to
// the program, so there is one place that decides it.
#include "common/instancesocket.h"
#include "handoverencoder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char kProgramName[] = "zelto-app";

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// The same rule as the program's: a non-X platform plugin needs no display.
bool hasDisplay()
{
    const std::string platform = environment("QT_QPA_PLATFORM");
    if (!platform.empty() && platform.compare(0, 3, "xcb") != 0)
        return true;
    return !environment("DISPLAY").empty();
}

std::string handOverMessage(int argc, char *argv[])
{
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) {
            buffer.assign(1, '\0');
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return encodeHandOver(buffer.data(), std::vector<std::string>(argv + 1, argv + argc));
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
bool handOver(int argc, char *argv[])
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
            sent = writeAll(fd, handOverMessage(argc, argv));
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

bool leftToTheProgram(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "-help" || argument == "-beta" || argument == "-server" ||
            argument == "-ca-file" || argument == "-verbose")
            return true;
    }
    return !hasDisplay();
}

} // namespace

int main(int argc, char *argv[])
{
    if (!leftToTheProgram(argc, argv) && handOver(argc, argv))
        return 0;

    const std::string program = programPath();
    argv[0] = const_cast<char *>(program.c_str());
    execv(program.c_str(), argv);
    std::fprintf(stderr, "zelto: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}
