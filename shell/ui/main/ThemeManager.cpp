/*
 * Keeps a fixed table of named looks, each a Qt style name plus a few base colours, and turns a
 * chosen name into an application-wide style and palette. apply() is the one place that changes
 * the look. It records the current name and re-checks the radio items of a menu filled earlier.
 * applyFromSettings() repairs the stored name at start, and the items from fillMenu() call apply()
 * and write the name back.
 */
#include "shell/ui/main/ThemeManager.h"

#include "shell/Settings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

// How a theme looks: the widget style and the colours of its palette.
struct ThemeLook
{
    const char* name;
    const char* style;
    QRgb window;
    QRgb base;
    QRgb button;
    QRgb highlight;
    bool dark;
};

// Table order is the order of the menu and of themeNames(). Names are compared exactly and
// case-sensitively, so the stored setting must match them character for character.
const ThemeLook kThemes[] = {
    {"Air (internal)", "Fusion", 0xEEF3F8, 0xFFFFFF, 0xE4ECF5, 0x3D7CC9, false},
    {"Beijing (internal)", "Fusion", 0xF3E6DC, 0xFFFBF7, 0xE8D2C2, 0xB0302A, false},
    {"Calcium (internal)", "Fusion", 0xE9E9E9, 0xFFFFFF, 0xDADADA, 0x6A6A6A, false},
    {"Flatline (internal)", "Fusion", 0xF7F7F7, 0xFFFFFF, 0xF0F0F0, 0x2A9D8F, false},
    {"LongHorn (internal)", "Fusion", 0x2E3440, 0x3B4252, 0x434C5E, 0x5E81AC, true},
    {"Lucky (internal)", "Fusion", 0xE6F2E1, 0xFBFFF9, 0xCFE5C6, 0x3E8E41, false},
    {"MacOS2 (internal)", "Fusion", 0xECECEC, 0xFFFFFF, 0xE2E2E2, 0x2F6FD6, false},
    {"MetroUI (internal)", "Fusion", 0xFFFFFF, 0xFFFFFF, 0xF2F2F2, 0x0078D7, false},
    {"Neutral2 (internal)", "Windows", 0xD8D4CC, 0xFFFFFF, 0xD8D4CC, 0x4A6A94, false},
    {"Neutral3 (internal)", "Fusion", 0xDEDBD6, 0xFAFAF8, 0xD2CFC9, 0x6B7B8C, false},
    {"Opus (internal)", "Fusion", 0x25282C, 0x2F3338, 0x383D43, 0xD08A2E, true},
    {"Sand (internal)", "Fusion", 0xEFE6D2, 0xFFFCF3, 0xE3D6B8, 0x9C7A3C, false},
    {"Snow Leopard (internal)", "Fusion", 0xE8E8E8, 0xFFFFFF, 0xDCDCDC, 0x3875D7, false},
    {"Vienna (internal)", "Fusion", 0xE3EAF4, 0xFFFFFF, 0xD6E2F0, 0x336699, false},
    {"Windows 8 (internal)", "Windows", 0xF0F0F0, 0xFFFFFF, 0xE1E1E1, 0x3399FF, false},
    {"Winter2011 (internal)", "Fusion", 0xE6F0F7, 0xFFFFFF, 0xD2E3F0, 0x4E8FC4, false},
    {"XPLuna (internal)", "Windows", 0xECE9D8, 0xFFFFFF, 0xECE9D8, 0x316AC5, false},
    {"BlueGauze (internal)", "Fusion", 0xDCE8F5, 0xF7FBFF, 0xC9DCF0, 0x2B5C9A, false},
};

const ThemeLook* findLook(const QString& name)
{
    for (const ThemeLook& look : kThemes) {
        if (name == QLatin1String(look.name))
            return &look;
    }
    return nullptr;
}

QPalette paletteOf(const ThemeLook& look)
{
    // There are only two text colours, chosen by the dark flag, and every text role uses one of
    // them.
    const QColor text = look.dark ? QColor(0xE8E8E8) : QColor(0x1E1E1E);
    const QColor disabled = look.dark ? QColor(0x7A7A7A) : QColor(0x9A9A9A);
    QPalette p;
    p.setColor(QPalette::Window, QColor(look.window));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(look.base));
    p.setColor(QPalette::AlternateBase, QColor(look.window).lighter(103));
    p.setColor(QPalette::ToolTipBase, QColor(0xFFFFE1));
    p.setColor(QPalette::ToolTipText, QColor(0x1E1E1E));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(look.button));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(look.highlight));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Factor 100 leaves the colour unchanged. Light themes therefore show links in the highlight
    // colour itself, and dark ones in a version half again as bright.
    p.setColor(QPalette::Link, QColor(look.highlight).lighter(look.dark ? 150 : 100));
    p.setColor(QPalette::PlaceholderText, disabled);
    // Only these three roles get a separate disabled colour; every other role looks the same when
    // disabled.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace

ThemeManager::ThemeManager(QObject* parent)
    : QObject(parent)
{
}

const QStringList& ThemeManager::themeNames()
{
    // Built once on first use from the table, so the returned reference stays valid for the whole
    // run.
    static const QStringList names = [] {
        QStringList list;
        for (const ThemeLook& look : kThemes)
            list << QString::fromLatin1(look.name);
        return list;
    }();
    return names;
}

QString ThemeManager::withoutMarks(const QString& caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    return name;
}

bool ThemeManager::apply(const QString& name)
{
    const ThemeLook* look = findLook(withoutMarks(name));
    if (!look)
        return false;
    // When the style cannot be created, the current style stays, but the palette and name still
    // change and the result is true.
    if (QStyle* style = QStyleFactory::create(QString::fromLatin1(look->style)))
        QApplication::setStyle(style);
    QApplication::setPalette(paletteOf(*look));
    current_ = QString::fromLatin1(look->name);
    // Captions are compared without their marks, so an item whose text gained an ampersand is
    // still checked.
    if (group_) {
        for (QAction* a : group_->actions())
            a->setChecked(withoutMarks(a->text()) == current_);
    }
    return true;
}

void ThemeManager::applyFromSettings()
{
    Settings& s = Settings::instance();
    // An empty or unknown setting falls back to current_, which is the default until a theme has
    // been applied. The setting is then rewritten to that name.
    if (s.theme.isEmpty() || !apply(s.theme)) {
        apply(current_);
        s.theme = current_;
    }
}

void ThemeManager::fillMenu(QMenu* menu)
{
    menu->clear();
    // The old group is deleted and a new exclusive one, owned by the menu, holds just the items
    // added below.
    delete group_;
    group_ = new QActionGroup(menu);
    group_->setExclusive(true);
    for (const QString& name : themeNames()) {
        QAction* item = menu->addAction(name);
        item->setCheckable(true);
        item->setChecked(name == current_);
        group_->addAction(item);
        // The caption is passed as it stands and apply() strips any marks. On success, the clean
        // current name is stored rather than the caption.
        connect(item, &QAction::triggered, this, [this, item] {
            if (apply(item->text()))
                Settings::instance().theme = current_;
        });
    }
}
