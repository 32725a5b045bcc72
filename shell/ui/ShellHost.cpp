/*
 * Keeps the registered host in a file-local pointer; instance() returns nullptr until setInstance
 * is called.
 */
#include "shell/ui/ShellHost.h"

namespace {
ShellHost* currentHost = nullptr;
}

ShellHost* ShellHost::instance()
{
    return currentHost;
}

void ShellHost::setInstance(ShellHost* host)
{
    currentHost = host;
}
