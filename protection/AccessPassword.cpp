#include "protection/AccessPassword.h"

AccessPassword& AccessPassword::instance()
{
    // Destroyed at exit, which wipes it.
    static AccessPassword password;
    return password;
}
