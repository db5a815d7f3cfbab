// Times what a user sees, from outside the program under test, so that Zelto and a peer tool are
// measured the same way. It paints the desktop (the root window) one known colour, starts a
// capture (a key pressed on the X server through XTEST, or a command started), and counts the
// capture as visible once every probe point on the screen shows something else: the capture
// window is mapped and its first frame, the dimmed desktop, is on the screen. Xvfb has no
// compositor, so what XGetImage reads from the root is what a user would see.
//
//   zelto-ui-probe key COMBO                    e.g. "ctrl+shift+6"; closes each capture with
//   Escape zelto-ui-probe run -- CMD...                the same, the capture started by CMD
//   zelto-ui-probe tray -- CMD...               start CMD until its tray icon is embedded and
//                                               shown, then its idle memory; CMD is ended
//   zelto-ui-probe drag                         an open capture: select, pick the rectangle tool
//                                               with R, drag; the time from each pointer move to
//                                               the rectangle's corner being on the screen
//
// While a capture is open, the memory (RSS and PSS) of the process that shows it is read.
// ZELTO_BENCH_VERBOSE=1 prints each round; ZELTO_BENCH_SHOT=FILE saves a screenshot of the open
// capture (or of the dragged rectangle), to check by eye what was measured.
// Prints one line per figure, the median of --rounds (default 5) rounds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A colour no capture scene draws on its own: the dimmed, painted-over desktop differs from it.
constexpr unsigned long kDesktop = 0x3c7ab4;
constexpr int kTimeoutMs = 10000;

Display *display = nullptr;
Window root = 0;
int screenWidth = 0;
int screenHeight = 0;

// Windows come and go while the tree is walked: a vanished one is no failure.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

unsigned long pixelAt(int x, int y)
{
    XImage *image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

// Points away from the centre (help texts), the corners (panels, the tray) and the pointer.
std::vector<std::pair<int, int>> probePoints()
{
    std::vector<std::pair<int, int>> points;
    for (double fx : {0.3, 0.7})
        for (double fy : {0.3, 0.7})
            points.emplace_back(int(screenWidth * fx), int(screenHeight * fy));
    return points;
}

bool allDiffer(unsigned long colour)
{
    for (const auto &[x, y] : probePoints())
        if (pixelAt(x, y) == colour)
            return false;
    return true;
}

bool allEqual(unsigned long colour)
{
    for (const auto &[x, y] : probePoints())
        if (pixelAt(x, y) != colour)
            return false;
    return true;
}

// Polls until the condition holds; the time it took, or -1 on time-out.
template <typename Condition>
double waitFor(Clock::time_point start, Condition condition, int timeoutMs = kTimeoutMs)
{
    while (msSince(start) < timeoutMs) {
        if (condition())
            return msSince(start);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
}

void paintDesktop()
{
    XSetWindowBackground(display, root, kDesktop);
    XClearWindow(display, root);
    XWarpPointer(display, None, root, 0, 0, 0, 0, 5, screenHeight - 5);
    XSync(display, False);
}

std::vector<KeyCode> keyCodes(const std::string &combo)
{
    std::vector<KeyCode> codes;
    std::stringstream stream(combo);
    std::string name;
    while (std::getline(stream, name, '+')) {
        if (name == "ctrl")
            name = "Control_L";
        else if (name == "shift")
            name = "Shift_L";
        else if (name == "alt")
            name = "Alt_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (!code) {
            std::fprintf(stderr, "zelto-ui-probe: unknown key %s\n", name.c_str());
            std::exit(2);
        }
        codes.push_back(code);
    }
    return codes;
}

void pressCombo(const std::vector<KeyCode> &codes)
{
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
}

void releaseCombo(const std::vector<KeyCode> &codes)
{
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XSync(display, False);
}

void tap(const char *key)
{
    const std::vector<KeyCode> codes = keyCodes(key);
    pressCombo(codes);
    releaseCombo(codes);
}

// Resident and proportional set size of a process, in MB.
std::pair<double, double> memoryOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    double rss = 0;
    double pss = 0;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string field;
        double kb = 0;
        in >> field >> kb;
        if (field == "Rss:")
            rss = kb / 1024;
        else if (field == "Pss:")
            pss = kb / 1024;
    }
    return {rss, pss};
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

pid_t spawn(const std::vector<char *> &command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command.data());
        std::perror("zelto-ui-probe: exec");
        _exit(127);
    }
    return pid;
}

// Reaps children that finished (a hand-over client, a `gui` client), without blocking.
void reap()
{
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Depth-first: a viewable window of the process inside another client's window (the tray host
// reparents an embedded icon into its own).
bool hasEmbeddedWindow(Window window, pid_t pid, Atom pidAtom, int depth)
{
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        const Window child = children[i];
        if (depth > 0) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(display, child, pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &items, &after, &data) == Success &&
                data && items == 1 && pid_t(*reinterpret_cast<unsigned long *>(data)) == pid) {
                XWindowAttributes attributes;
                found = XGetWindowAttributes(display, child, &attributes) &&
                        attributes.map_state == IsViewable;
            }
            if (data)
                XFree(data);
        }
        if (!found)
            found = hasEmbeddedWindow(child, pid, pidAtom, depth + 1);
    }
    if (children)
        XFree(children);
    return found;
}

// The process that shows the capture: the topmost viewable window that covers the screen.
pid_t capturePid()
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return 0;
    pid_t pid = 0;
    for (unsigned int i = count; i-- > 0 && !pid;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable || attributes.width < screenWidth ||
            attributes.height < screenHeight)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data && items == 1)
            pid = pid_t(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return pid;
}

struct Options
{
    std::string mode;
    std::string combo;
    int rounds = 5;
    std::vector<char *> command;
};

// Starts a capture rounds times, each closed with Escape once its memory is read.
int captureRounds(const Options &options)
{
    const std::vector<KeyCode> codes =
        options.mode == "key" ? keyCodes(options.combo) : std::vector<KeyCode>();
    std::vector<double> frames;
    std::vector<double> scenes;
    std::vector<double> rss;
    std::vector<double> pss;
    for (int round = 0; round < options.rounds; ++round) {
        paintDesktop();
        if (waitFor(Clock::now(), [] { return allEqual(kDesktop); }) < 0) {
            std::fprintf(stderr, "zelto-ui-probe: the desktop is covered\n");
            return 1;
        }
        const Clock::time_point start = Clock::now();
        // A tap: some hotkey daemons act on the release.
        if (options.mode == "key") {
            pressCombo(codes);
            releaseCombo(codes);
        } else {
            spawn(options.command);
        }
        const double ms = waitFor(start, [] { return allDiffer(kDesktop); });
        if (ms < 0) {
            std::fprintf(stderr, "zelto-ui-probe: no capture window within %d ms\n", kTimeoutMs);
            return 1;
        }
        frames.push_back(ms);
        // What follows the pointer (a loupe) may come in a later frame than the dimmed desktop:
        // the time until the spot where a loupe goes changes, or the first frame's time when it
        // does not change within a second and a half (the first frame had everything).
        const int spotX = 50;
        const int spotY = screenHeight - 55;
        const unsigned long first = pixelAt(spotX, spotY);
        const double later = waitFor(
            start, [&] { return pixelAt(spotX, spotY) != first; }, 1500);
        scenes.push_back(later >= 0 ? later : ms);
        sleepMs(500);
        if (const pid_t shower = capturePid()) {
            const auto [r, p] = memoryOf(shower);
            rss.push_back(r);
            pss.push_back(p);
        }
        if (const char *shot = std::getenv("ZELTO_BENCH_SHOT"))
            std::system((std::string("import -window root ") + shot).c_str());
        if (std::getenv("ZELTO_BENCH_VERBOSE"))
            std::fprintf(stderr, "  round %d: %.1f ms, scene %.1f ms\n", round, ms, scenes.back());
        tap("Escape");
        if (waitFor(Clock::now(), [] { return allEqual(kDesktop); }) < 0) {
            std::fprintf(stderr, "zelto-ui-probe: the capture did not close\n");
            return 1;
        }
        reap();
        // Both tools prepare for the next capture once one closes.
        sleepMs(2500);
    }
    std::printf("first_frame_ms %.1f scene_ms %.1f\n", median(frames), median(scenes));
    if (!rss.empty())
        std::printf("capture_rss_mb %.1f capture_pss_mb %.1f\n", median(rss), median(pss));
    return 0;
}

int trayRounds(const Options &options)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    std::vector<double> shown;
    std::vector<double> rss;
    std::vector<double> pss;
    for (int round = 0; round < options.rounds; ++round) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = spawn(options.command);
        const double ms = waitFor(
            start, [&] { return hasEmbeddedWindow(root, pid, pidAtom, 0); }, 20000);
        if (ms >= 0) {
            shown.push_back(ms);
            // Idle: after whatever a program prepares once it sits in the tray.
            sleepMs(4000);
            const auto [r, p] = memoryOf(pid);
            rss.push_back(r);
            pss.push_back(p);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (ms < 0) {
            std::fprintf(stderr, "zelto-ui-probe: no tray icon within 20 s\n");
            return 1;
        }
        sleepMs(500);
    }
    std::printf("tray_icon_ms %.1f idle_rss_mb %.1f idle_pss_mb %.1f\n", median(shown), median(rss),
                median(pss));
    return 0;
}

// An open capture over the painted desktop: a selection of most of the screen, the rectangle
// tool, then a drag whose corner is timed at every move.
int dragRounds(const Options &options)
{
    auto move = [](int x, int y) {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
    };
    auto button = [](bool down) {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XSync(display, False);
    };
    const int left = screenWidth / 10;
    const int top = screenHeight / 10;
    move(left, top);
    sleepMs(100);
    button(true);
    move(screenWidth / 2, screenHeight / 2);
    sleepMs(50);
    move(screenWidth - left, screenHeight - top);
    sleepMs(50);
    button(false);
    sleepMs(300);
    tap("r");
    sleepMs(300);

    std::vector<double> frames;
    const int x0 = screenWidth / 5;
    const int y0 = screenHeight / 5;
    for (int round = 0; round < options.rounds; ++round) {
        move(x0, y0);
        sleepMs(50);
        button(true);
        for (int step = 1; step <= 40; ++step) {
            // A rectangle from (x0, y0) to the pointer: its right edge passes this point.
            const int x = x0 + 200 + step * 20;
            const int y = y0 + 200 + step * 12;
            const int probeY = (y0 + y) / 2;
            const unsigned long before = pixelAt(x, probeY);
            const Clock::time_point start = Clock::now();
            move(x, y);
            const double ms = waitFor(
                start, [&] { return pixelAt(x, probeY) != before; }, 2000);
            if (ms >= 0)
                frames.push_back(ms);
            sleepMs(20);
        }
        if (const char *shot = std::getenv("ZELTO_BENCH_SHOT"))
            std::system((std::string("import -window root ") + shot).c_str());
        button(false);
        sleepMs(200);
        // Undone, so the next round starts from the same picture.
        pressCombo(keyCodes("ctrl+z"));
        releaseCombo(keyCodes("ctrl+z"));
        sleepMs(200);
    }
    tap("Escape");
    std::printf("drag_frame_ms %.1f moves %zu\n", median(frames), frames.size());
    return frames.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    int i = 1;
    if (i < argc)
        options.mode = argv[i++];
    if (options.mode == "key" && i < argc)
        options.combo = argv[i++];
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--") {
            for (++i; i < argc; ++i)
                options.command.push_back(argv[i]);
        }
    }
    options.command.push_back(nullptr);
    const bool needsCommand = options.mode == "run" || options.mode == "tray";
    if ((options.mode != "key" && !needsCommand && options.mode != "drag") ||
        (options.mode == "key" && options.combo.empty()) ||
        (needsCommand && options.command.size() < 2)) {
        std::fprintf(stderr, "usage: zelto-ui-probe key COMBO | run -- CMD... | tray -- CMD... | "
                             "drag  [--rounds N]\n");
        return 2;
    }

    display = XOpenDisplay(nullptr);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "zelto-ui-probe: no X display with XTEST\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    root = DefaultRootWindow(display);
    screenWidth = DisplayWidth(display, DefaultScreen(display));
    screenHeight = DisplayHeight(display, DefaultScreen(display));

    if (options.mode == "tray")
        return trayRounds(options);
    if (options.mode == "drag")
        return dragRounds(options);
    return captureRounds(options);
}
