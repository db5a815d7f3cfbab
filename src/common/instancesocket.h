#pragma once

#include <string>

// Where the running instance listens, by one rule for the launcher (which loads no Qt) and the
// program: $XDG_RUNTIME_DIR/ZeltoApp when that folder exists, else ZeltoApp in `zelto-UID`
// under $TMPDIR (or /tmp), a folder this user made and only this user may enter. The shared
// temporary folder itself is never used: another user could listen there first and receive
// the names handed over.
class InstanceSocket
{
public:
    // The socket's path; with `create`, the private folder is made when missing. Empty when
    // no safe folder is available, with the reason in *problem.
    static std::string path(bool create, std::string *problem = nullptr);
    // True when the process at the other end of the connected local socket `fd` runs as
    // this user.
    static bool peerIsThisUser(int fd);
};
