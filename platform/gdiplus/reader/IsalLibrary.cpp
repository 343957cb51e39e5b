/*
 * Looks up the inflater library's functions on first use and hands out one shared table, or null.
 */
#include "IsalLibrary.h"

#include "rtl/LibrarySymbol.h"

#include <dlfcn.h>

namespace gdiplus {

namespace {

IsalLibrary* Load()
{
    static IsalLibrary isal {};
    // Kept loaded for the life of the process.
    void* const library = dlopen("libisal.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    // One symbol missing refuses the library, so no half-filled table gets out.
    if (!FindLibrarySymbol(library, "isal_inflate_init", isal.inflateInit)
        || !FindLibrarySymbol(library, "isal_inflate", isal.inflate)
        || !FindLibrarySymbol(library, "crc32_gzip_refl", isal.crc32GzipRefl)) {
        dlclose(library);
        return nullptr;
    }
    return &isal;
}

} // namespace

const IsalLibrary* Isal()
{
    // A failed load is remembered too: no later call retries it.
    static const IsalLibrary* const loaded = Load();
    return loaded;
}

} // namespace gdiplus
