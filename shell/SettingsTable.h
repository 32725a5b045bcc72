#pragma once
#include "shell/Settings.h"

#include <variant>
#include <vector>

// Which member of Settings each key of the settings file fills, in file order.
class SettingsTable
{
public:
    enum Use {
        ReadWrite,
        WriteOnly, // not read: load derives the value
        ReadOnly,  // read, never written
    };
    using Member = std::variant<bool Settings::*, int Settings::*, double Settings::*, QString Settings::*,
                                QDateTime Settings::*>;
    struct Binding
    {
        const char* section;
        const char* key;
        Member member;
        Use use;
    };

    static const std::vector<Binding>& bindings();
};
