#pragma once

namespace velmo {

// A tray view that grows with the room left under its trigger is told that room at every layout,
// before it is measured.
class TrayRoomReader {
public:
    virtual ~TrayRoomReader() = default;
    virtual void setRoomBelow(double room) = 0;
};

}  // namespace velmo
