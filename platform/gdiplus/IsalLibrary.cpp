/*
 * Loads the ISA-L library at run time and resolves the three functions used from it, so that
 * Isal() gives either a table with all of them filled or null.
 */
#include "IsalLibrary.h"

#include <dlfcn.h>

namespace gdiplus {

namespace {

template <class Function>
bool Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

IsalLibrary* Load()
{
    static IsalLibrary isal {};
    // Kept loaded for the life of the process.
    void* const library = dlopen("libisal.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    if (!Find(library, "isal_inflate_init", isal.inflateInit) || !Find(library, "isal_inflate", isal.inflate)
        || !Find(library, "crc32_gzip_refl", isal.crc32GzipRefl)) {
        dlclose(library);
        return nullptr;
    }
    return &isal;
}

} // namespace

const IsalLibrary* Isal()
{
    // Load runs once, at the first call; a failure is remembered too and not tried again.
    static const IsalLibrary* const loaded = Load();
    return loaded;
}

} // namespace gdiplus
