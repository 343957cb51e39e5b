#pragma once

#include "rtl/Types.h"
#include "windows/DeviceContext.h"

#include <vector>

namespace gdiplus {

// How long a picture's file must stay unchanged after a change before the windows that drew it
// paint again: long enough for a copy or a save in pieces to finish, short enough to look live.
inline constexpr int kSettleMilliseconds = 60;

// Follows the picture at path for the window: once the file has settled after it was written,
// replaced, created or removed, the window paints again, once. The folder is watched through the
// picture reader, so that a storage that does not answer never holds the window; a folder that
// cannot be watched is tried again at the next paint.
void FollowPicture(const String& path, HWND window);

// The window follows these pictures and no others from now on; a folder that no window follows a
// picture in is no longer watched.
void FollowOnly(const std::vector<String>& paths, HWND window);

// Paints again every window that has read a picture: after its storage answered a call given up
// on, or its picture reader died.
void RepaintPictureWindows();

} // namespace gdiplus
