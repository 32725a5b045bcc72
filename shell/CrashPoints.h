#pragma once

// Named points on the paths that write the user's files (start-up, close, encryption, saves, the
// shared-folder copies, an update's folder swap). A test run names one point and the process
// kills itself there, so that recovery is tried at every step instead of at a lucky moment:
//   TALLICOR_CRASH_AT=<name>[:<k>]  SIGKILL the k-th time (default 1) the point is passed
//   TALLICOR_CRASH_LOG=<file>       append each point's name, one a line, as it is passed
// Without either variable a point costs one test of a flag.
namespace CrashPoints {
extern const bool enabled;
void pass(const char* name);
void pass(const char* stage, const char* step);
} // namespace CrashPoints

inline void crashPoint(const char* name)
{
    if (CrashPoints::enabled) [[unlikely]]
        CrashPoints::pass(name);
}

// "stage.step", with the step's spaces written as '-' ("close.saving-the-settings").
inline void crashPoint(const char* stage, const char* step)
{
    if (CrashPoints::enabled) [[unlikely]]
        CrashPoints::pass(stage, step);
}
