#pragma once

// The count behind LiveObjectCount(): every graphics, image and pen object takes part in it.
// Private to the graphics library.

namespace gdiplus {

// Counts itself in LiveObjectCount() for as long as it exists.
class LiveObject {
public:
    LiveObject();
    ~LiveObject();
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};

} // namespace gdiplus
