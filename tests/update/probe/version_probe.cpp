// Stands in for the program in the install tests: prints the version it was built with.
#include <cstdio>

int main()
{
#ifdef PROBE_BUILD
    std::printf("Tallicor %s (Build %d)\n", PROBE_VERSION, PROBE_BUILD);
#else
    std::printf("Tallicor %s\n", PROBE_VERSION);
#endif
    return 0;
}
