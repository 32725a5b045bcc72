#pragma once
#include <QString>
#include <functional>

// The section the main window shows now.
struct TActiveFrame
{
    QString name;                        // component name; empty before the first activation
    int id = 0;                          // frame id
    bool switching = false;              // a switch is in progress
    std::function<void()> activateHandler;   // the shown section's activation routine
    std::function<void()> deactivateHandler; // its deactivation routine; empty before the first
};
