#pragma once

// Whether this process may open the descriptors and reserve the address space that the window and
// its threads need (the picture reader, under the same limits, sizes what it reads to them). Without them Qt and the libraries under it crash or
// hang on the first pipe or mapping they cannot make, so the program asks before any of it.

struct DescriptorRoom {
    bool enough { true };
    // The limit on open descriptors (ulimit -n) after raising its soft part as far as allowed.
    long long limit { 0 };
    long long needed { 0 };
};

// Raises the soft limit on open descriptors towards its hard limit where that is low, and says
// whether enough descriptor numbers are left free under it.
DescriptorRoom DescriptorsLeaveRoom();

struct AddressRoom {
    bool enough { true };
    // In bytes: the limit on address space (ulimit -v), and what the window needs in all: what
    // the process holds already and what it maps from here on.
    long long limit { 0 };
    long long needed { 0 };
};

// Whether the address space the window needs can still be reserved under the limit.
AddressRoom AddressSpaceLeavesRoom();
