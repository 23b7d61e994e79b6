// Start-up of a whole process, from exec to its first painted frame on the X display named by
// DISPLAY, and its resident memory at that moment: Project1 against the plain Qt version of its
// window (with Qt's default face and with the Japanese face Project1 ends up drawing in) and an
// empty Qt Widgets window. The root window must be black (Xvfb -br), so that a window shows
// nothing before it paints. The subjects are started in turn, round after round, so that a
// change of the machine's load falls on all of them alike.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The strings are borrowed and must outlive the subject. The first entry of argv is the path to
// start, since posix_spawn does not search PATH.
struct Subject {
    const char *name;
    std::vector<const char *> argv;
    // The first frame shows this colour somewhere in the window; any colour but black if unset.
    std::optional<unsigned long> frameColour;
};

// Both values belong to the moment the first frame was seen; residentKilobytes is -1 if /proc gave
// no figure.
struct Sample {
    double milliseconds;
    long residentKilobytes;
};

// A connection to the X server used to watch the windows of other processes: shownWindowOf finds a
// window by process id, and shows reads its pixels back. It cannot be copied, because the
// destructor closes the connection.
class Desktop {
public:
    Desktop()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display) {
            std::fprintf(stderr, "bench_startup: cannot open the display named by DISPLAY\n");
            std::exit(EXIT_FAILURE);
        }
        // False makes the server create the atom if no client has named it yet, so it is valid
        // before the first subject starts.
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    }
    ~Desktop() { XCloseDisplay(m_display); }
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    // A viewable top-level window of the process, or 0.
    Window shownWindowOf(pid_t pid) const
    {
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        // Only direct children of the root are searched, so a subject's window must not be
        // reparented into a window manager's frame.
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            if (processOf(children[i]) == pid && isViewable(children[i]))
                found = children[i];
        }
        XFree(children);
        return found;
    }

    bool shows(Window window, const Subject &subject) const
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, window, &attributes))
            return false;
        XImage *image = XGetImage(m_display, window, 0, 0, unsigned(attributes.width),
            unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        bool found = false;
        for (int y = 0; y < image->height && !found; ++y) {
            for (int x = 0; x < image->width && !found; ++x) {
                // The mask keeps the 24 colour bits, so that a filled top byte does not spoil the
                // comparison: 0xffaad6a0 becomes 0xaad6a0.
                const unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
                // A window that is mapped but not yet painted is all black, so it matches neither
                // test and the caller goes on polling.
                found = subject.frameColour ? pixel == *subject.frameColour : pixel != 0;
            }
        }
        XDestroyImage(image);
        return found;
    }

private:
    long processOf(Window window) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        // Stays -1, which is no process's id, unless the property is exactly one 32-bit cardinal.
        long pid = -1;
        // Xlib hands out items of format 32 as unsigned long, even where that is 64 bits wide,
        // which is why the data is read through that type.
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type,
                &format, &items, &remaining, &data)
                == Success
            && data && format == 32 && items == 1)
            pid = long(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }

    bool isViewable(Window window) const
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_display, window, &attributes)
            && attributes.map_state == IsViewable;
    }

    ::Display *m_display;
    Atom m_pidAtom;
};

// Gives -1 if the status cannot be read or has no VmRSS line. strtol skips the blanks after the
// label and stops at the unit.
long ResidentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Starts the subject, polls until its frame shows, then ends it and waits for its exit, so that no
// two subjects run at once. The result is empty if the start fails or no frame shows within 20
// seconds.
std::optional<Sample> Launch(const Desktop &desktop, const Subject &subject)
{
    std::vector<char *> argv;
    for (const char *arg : subject.argv)
        argv.push_back(const_cast<char *>(arg));
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // Taken just before the spawn, so that loading the program and its libraries counts as
    // start-up.
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bench_startup: cannot start %s\n", argv[0]);
        return std::nullopt;
    }
    std::optional<Sample> sample;
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    while (!sample && Clock::now() < deadline) {
        const Window window = desktop.shownWindowOf(pid);
        if (window && desktop.shows(window, subject)) {
            // The time is taken before /proc is read, so that reading the memory figure does not
            // add to it.
            const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
            sample = Sample {elapsed.count(), ResidentKilobytes(pid)};
        } else {
            // The pause keeps the poll from loading the machine without a break while the subject
            // starts. A frame can be noticed late by about this pause plus the X round trips.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Until waitpid collects it, the child keeps its process id even if it has already exited, so
    // the signal cannot reach another process. The memory must be read before this point.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!sample)
        std::fprintf(stderr, "bench_startup: %s showed no frame in time\n", subject.name);
    return sample;
}

// The values must not be empty. For an even count this is the upper of the two middle values: 1,
// 2, 3, 4 gives 3. The copy leaves the caller's order alone.
template <typename T> T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Medians {
    double milliseconds;
    long residentKilobytes;
};

// Time and memory are sorted apart, so the two medians may come from different runs.
Medians MediansOf(const std::vector<Sample> &samples)
{
    std::vector<double> times;
    std::vector<long> resident;
    for (const Sample &sample : samples) {
        times.push_back(sample.milliseconds);
        resident.push_back(sample.residentKilobytes);
    }
    return {Median(times), Median(resident)};
}

void Report(const char *name, double value, const char *unit)
{
    std::printf("FIGURE %s: %.3f %s\n", name, value, unit);
}

} // namespace

int main(int argc, char *argv[])
{
    // atoi gives 0 for text that is not a number; raising both counts to at least 1 keeps Median
    // from getting an empty list.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    // Project1 finds its drag cursor in the current directory, as when it is started from there.
    if (chdir(BENCH_RESOURCES_DIR) != 0) {
        std::perror("bench_startup: " BENCH_RESOURCES_DIR);
        return EXIT_FAILURE;
    }
    const Desktop desktop;
    // The panel colour set in StraightforwardWindow; if the two differ, the plain window's first
    // frame is not recognised.
    constexpr unsigned long panelGreen = 0xaad6a0; // (170, 214, 160)
    const std::vector<Subject> subjects {
        {"empty window", {BENCH_EMPTY_WINDOW}, std::nullopt},
        {"plain Qt", {BENCH_PLAIN_WINDOW}, panelGreen},
        {"plain Qt in the Japanese face", {BENCH_PLAIN_WINDOW, BENCH_JAPANESE_FACE}, panelGreen},
        {"project1", {BENCH_PROGRAM}, panelGreen},
    };
    // These indexes follow the order of the list above and must change with it.
    const std::size_t plainInFace = 2;
    const std::size_t program = 3;
    for (const Subject &subject : subjects) // warm-up, so that none pays for a cold file cache
        Launch(desktop, subject);

    // Holds the runs of all rounds for the overall medians, while `samples` below starts empty in
    // each round.
    std::vector<std::vector<Sample>> all(subjects.size());
    std::vector<double> roundRatios;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::vector<Sample>> samples(subjects.size());
        for (int run = 0; run < runs; ++run) {
            for (std::size_t i = 0; i < subjects.size(); ++i) {
                const std::optional<Sample> sample = Launch(desktop, subjects[i]);
                if (!sample)
                    return EXIT_FAILURE;
                samples[i].push_back(*sample);
                all[i].push_back(*sample);
            }
        }
        // The ratio is formed within a round, so that a slower spell cancels out: 120 ms against
        // 100 and 240 against 200 both give 1.2.
        roundRatios.push_back(MediansOf(samples[program]).milliseconds
            / MediansOf(samples[plainInFace]).milliseconds);
    }
    // The yardstick is itself one of the subjects, so its own two ratios print as 1.000.
    const Medians yardstick = MediansOf(all[plainInFace]);
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        const Medians medians = MediansOf(all[i]);
        const std::string name = subjects[i].name;
        Report((name + " start-up to first frame").c_str(), medians.milliseconds, "ms");
        Report((name + " resident after first frame").c_str(), double(medians.residentKilobytes),
            "kB");
        Report((name + " start-up / plain Qt in the Japanese face").c_str(),
            medians.milliseconds / yardstick.milliseconds, "x");
        Report((name + " resident / plain Qt in the Japanese face").c_str(),
            double(medians.residentKilobytes) / double(yardstick.residentKilobytes), "x");
    }
    Report("project1 start-up / plain Qt in the Japanese face, median of the rounds",
        Median(roundRatios), "x");
    std::printf("(%d rounds of %d runs each, medians)\n", rounds, runs);
    return EXIT_SUCCESS;
}
