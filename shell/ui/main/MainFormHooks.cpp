/*
 * Keeps one process-wide hook set, a static built on first call.
 */
#include "shell/ui/main/MainFormHooks.h"

MainFormHooks& MainFormHooks::instance()
{
    static MainFormHooks hooks;
    return hooks;
}
