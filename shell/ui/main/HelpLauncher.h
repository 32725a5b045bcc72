#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// The help pages installed beside the program ("help/"), opened in the desktop's browser at
// the topic names the program has always used: topic "0101Intro.htm" is the page
// "help/0101Intro.html".
class HelpLauncher
{
public:
    static constexpr char TopicIntro[] = "0101Intro.htm";                 // Help > Tallicor Help
    static constexpr char TopicGettingStarted[] = "0102GettingStarted.htm"; // Help > Getting Started...
    static constexpr char TopicIntroducing[] = "0101Introducing.htm";       // F1

    using Opener = std::function<bool(const QUrl&)>;

    static QString pagePath(const QString& topic);
    // Opens the topic's page; a page that is not installed gets a clear message.
    static bool open(const QString& topic);
    // Replaces the browser call (QDesktopServices::openUrl); an empty opener restores it.
    static void setOpener(Opener opener);
};
