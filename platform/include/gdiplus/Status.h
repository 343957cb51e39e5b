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
    // What the library does not draw: mirrored or turned pictures, lines thicker than a hairline.
    NotImplemented,
    // The file changed while it was being read, and what was read is not all of one version.
    ObjectBusy,
    // The picture's storage did not answer in time: the read was given up on, and nothing drawn.
    Aborted,
    // The picture's storage answered, but too slowly for a paint: the read was given up on, and
    // nothing drawn.
    StorageTooSlow,
    // The file exists but may not be read.
    AccessDenied,
    // The file could not be opened or read for another reason of the system's.
    Win32Error,
};
