#pragma once

// The maker's addresses this installation shows: the about box links and the support line
// of the "Database file not found." message. One place to change for a rebranded build.
namespace Contacts {
inline constexpr char Website[] = "https://www.tallicor.example";
inline constexpr char SupportEmail[] = "support@tallicor.example";
inline constexpr char FeedbackEmail[] = "feedback@tallicor.example";
} // namespace Contacts
