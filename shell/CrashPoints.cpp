/*
 * Checks each named point against the TALLICOR_CRASH_AT target and, when TALLICOR_CRASH_LOG is
 * set, appends the point's name to that log file. The target and the log path are read once, on
 * the first call of the one-argument pass. A single mutex guards both the log write and the pass
 * count, so points passed from several threads are counted one at a time. The two-argument form
 * builds "stage.step" and hands it to the one-argument form.
 */
#include "shell/CrashPoints.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

struct Target
{
    std::string name;
    long occurrence = 1;
    long passed = 0;
};

const char* variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

Target parseTarget()
{
    Target target;
    const char* at = variable("TALLICOR_CRASH_AT");
    if (!at)
        return target;
    target.name = at;
    // The count follows the last colon, so a name that holds colons still works: "a:b:3" gives
    // name "a:b" and occurrence 3. With "save:0" or "save:x" the whole text stays the name and the
    // occurrence stays 1.
    const std::size_t colon = target.name.rfind(':');
    if (colon != std::string::npos) {
        char* end = nullptr;
        const long k = std::strtol(target.name.c_str() + colon + 1, &end, 10);
        if (end && *end == '\0' && k > 0) {
            target.occurrence = k;
            target.name.erase(colon);
        }
    }
    return target;
}

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

} // namespace

namespace CrashPoints {

// Evaluated once at static initialisation, so variables set later in the run are not seen;
// crashPoint in the header tests only this flag.
const bool enabled = variable("TALLICOR_CRASH_AT") || variable("TALLICOR_CRASH_LOG");

void pass(const char* name)
{
    static Target target = parseTarget();
    static const char* logFile = variable("TALLICOR_CRASH_LOG");
    const std::lock_guard<std::mutex> guard(lock());
    if (logFile) {
        // Unbuffered, so that the line is on disk before any kill that follows.
        const int fd = ::open(logFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::string line = std::string(name) + '\n';
            [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
            ::close(fd);
        }
    }
    // passed counts only passes of the target name. With TALLICOR_CRASH_AT=save:3, the first two
    // passes of "save" go on and the third sends SIGKILL, which cannot be caught, so no cleanup
    // runs after it.
    if (!target.name.empty() && target.name == name && ++target.passed == target.occurrence)
        ::kill(::getpid(), SIGKILL);
}

void pass(const char* stage, const char* step)
{
    std::string name = std::string(stage) + '.' + step;
    for (char& c : name)
        if (c == ' ')
            c = '-';
    pass(name.c_str());
}

} // namespace CrashPoints
