#pragma once

#include <dlfcn.h>

// A function or object of a library opened with dlopen, as the pointer it is; false when the
// library has no such symbol.
template <class Pointer>
bool FindLibrarySymbol(void* library, const char* name, Pointer& pointer)
{
    pointer = reinterpret_cast<Pointer>(dlsym(library, name));
    return pointer != nullptr;
}
