#pragma once

// The result of every graphics call. Failure is a value: nothing in this library throws.
enum Status : int {
    Ok = 0,
    GenericError,
    InvalidParameter,
    OutOfMemory,
    WrongState,
    FileNotFound,
    UnknownImageFormat,
    UnsupportedGdiplusVersion,
    GdiplusNotInitialized,
    // The file changed while it was being read, and what was read is not all of one version.
    ObjectBusy,
};
