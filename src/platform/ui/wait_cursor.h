#pragma once
// The hourglass for the life of the object: set on construction, the
// previous pointer given back on destruction (also when the work throws).
// Guards nest. Without a GUI application it does nothing.

namespace zt::ui {

class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_set = false;
};

} // namespace zt::ui
