// What a widget tells its listeners about: one bit per kind of change, and a mask per listener.
#pragma once

#include <cstdint>

enum WidgetChange : uint64_t {
    WIDGET_CHANGED_X = 0x01,
    WIDGET_CHANGED_Y = 0x02,
    WIDGET_CHANGED_WIDTH = 0x04,
    WIDGET_CHANGED_HEIGHT = 0x08,
    WIDGET_CHANGED_CONTENT = 0x10,
    WIDGET_RAISED = 0x11,
    WIDGET_CHILDREN_CHANGED = 0x12,
};

class CWidgetListener {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void Notify() = 0;

protected:
    ~CWidgetListener() = default;
};
