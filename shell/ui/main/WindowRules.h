#pragma once
#include <QSize>
#include <QString>
#include <optional>

class QWidget;
class Settings;

// The main window's size at start and its memory at close.
struct WindowSizeRules
{
    static constexpr int MinimumWidth = 950;
    static constexpr int MinimumHeight = 550;

    // A stored size below the minimum is enlarged to it.
    static QSize normalSize(int width, int height);
    // "FullScreen" maximises; otherwise "Width" and "Height" in the normal state.
    static void apply(QWidget& window, const Settings& settings);
    // "FullScreen" := not in the normal state; in the normal state its size is stored.
    static void store(const QWidget& window, Settings& settings);
};

// The window caption on activation: the display name and the section's suffix, with
// " - Demo Data" while the demo database is open. Sections without a suffix leave the caption
// as it is (nothing).
struct CaptionRules
{
    static std::optional<QString> captionFor(int frameId, const QString& displayName, bool demoMode);
};
