#pragma once
#include <QObject>
#include <QStringList>

class QActionGroup;
class QMenu;

// The program's themes: each name stands for a Qt style with a palette of its own. The
// setting "Theme" keeps the name.
class ThemeManager : public QObject
{
    Q_OBJECT
public:
    static constexpr char DefaultTheme[] = "Vienna (internal)";

    explicit ThemeManager(QObject* parent = nullptr);

    static const QStringList& themeNames();
    // Menu captions may carry accelerator marks; theme names never do.
    static QString withoutMarks(const QString& caption);

    // Applies a theme by name ("&" ignored); false, and nothing changed, for an unknown name.
    bool apply(const QString& name);
    QString current() const { return current_; }

    // The start-up step: applies the "Theme" setting; an empty or unknown name is replaced by
    // the theme in use, which is stored into the setting.
    void applyFromSettings();

    // Refills the menu with one radio item per theme, the current one checked. Choosing an
    // item applies it and stores its name into "Theme".
    void fillMenu(QMenu* menu);

private:
    QString current_ = QString::fromLatin1(DefaultTheme);
    QActionGroup* group_ = nullptr;
};
