#pragma once
#include <QString>
#include <array>
#include <cstdint>

// A program version text such as "3.5.24" or "3.5.24 (Build 7)", read as four numbers.
//
// The build number in parentheses is the fourth number, so "3.5.24 (Build 7)" is newer than
// "3.5.24" and the same as "3.5.24.7": a program never finds its own version newer than itself.
// A missing, non-numeric or out-of-range part counts as 0; a text longer than MaxLength is never
// older than anything (a version file carrying one is not trusted, see VersionFile).
class VersionNumber
{
public:
    static constexpr int MaxLength = 20;

    explicit VersionNumber(const QString& text);
    const std::array<std::uint32_t, 4>& parts() const { return parts_; }
    bool usable() const { return usable_; } // at most MaxLength characters

    // True when a is older than b; false when either text is too long.
    static bool isOlder(const QString& a, const QString& b);

private:
    std::array<std::uint32_t, 4> parts_{};
    bool usable_ = false;
};
