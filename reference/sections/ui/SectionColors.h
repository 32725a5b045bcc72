#pragma once
#include <QColor>

// Colours of the settings are Windows colour values, 0x00BBGGRR.
inline QColor colorFromSetting(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Cells of computed values are painted silver.
inline QColor silverCellColor()
{
    return QColor(192, 192, 192);
}
