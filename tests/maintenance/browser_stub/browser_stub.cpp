// A stand-in for the web browser module in the loader's tests. Its entry
// counts its runs; it names the build STUB_BUILD (this build's own with
// STUB_OWN_BUILD), or none without either, as a module from before modules
// named their build.
#ifdef STUB_OWN_BUILD
#include "build_identity.h"
#define STUB_BUILD ZT_BUILD_IDENTITY
#endif

#define STUB_EXPORT __attribute__((visibility("default")))

extern "C" {

STUB_EXPORT int zt_stub_runs = 0;

STUB_EXPORT void zt_run_web_browser(void *)
{
    ++zt_stub_runs;
}

#ifdef STUB_BUILD
STUB_EXPORT const char *zt_browser_module_build()
{
    return STUB_BUILD;
}
#endif
}
