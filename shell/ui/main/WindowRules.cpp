/*
 * Derives the main window's start size and caption from the settings and the section catalog, and
 * writes the window state back at close.
 */
#include "shell/ui/main/WindowRules.h"

#include "shell/Settings.h"
#include "shell/ui/main/SectionCatalog.h"

#include <QWidget>
#include <algorithm>

QSize WindowSizeRules::normalSize(int width, int height)
{
    // Each side is clamped separately: 800 by 600 becomes 950 by 600.
    return {std::max(width, MinimumWidth), std::max(height, MinimumHeight)};
}

void WindowSizeRules::apply(QWidget& window, const Settings& settings)
{
    window.setMinimumSize(MinimumWidth, MinimumHeight);
    if (settings.fullScreen) {
        window.setWindowState(Qt::WindowMaximized);
    } else {
        window.setWindowState(Qt::WindowNoState);
        window.resize(normalSize(settings.width, settings.height));
    }
}

void WindowSizeRules::store(const QWidget& window, Settings& settings)
{
    // Maximised, full-screen and minimised all count as not normal, so closing while minimised
    // also stores FullScreen true. The size is saved only in the normal state, so the last normal
    // size is kept.
    const bool normal = (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) == 0;
    settings.fullScreen = !normal;
    if (normal) {
        settings.width = window.width();
        settings.height = window.height();
    }
}

std::optional<QString> CaptionRules::captionFor(int frameId, const QString& displayName, bool demoMode)
{
    const SectionInfo* info = SectionCatalog::find(frameId);
    if (!info || !*info->captionSuffix)
        return std::nullopt;
    QString caption = displayName + QString::fromUtf8(info->captionSuffix);
    if (demoMode)
        caption += QStringLiteral(" - Demo Data");
    return caption;
}
