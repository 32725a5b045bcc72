/*
 * Created on first call and shared by every caller afterwards.
 */
#include "shell/ProcessState.h"

ProcessState& ProcessState::instance()
{
    static ProcessState state;
    return state;
}
