/*
 * Fixed ASCII texts of the update messages, converted with QString::fromLatin1 where they are
 * shown.
 */
#pragma once

// The texts of the update check, kept as the program has always shown them.
namespace UpdateTexts {
inline constexpr char Waiting[] = "Please, wait while application checks for new versions...";
inline constexpr char NoConnection[] = "No internet connection.";
inline constexpr char UpToDate[] = "Your version of Tallicor is up to date. No newer version found.";
inline constexpr char NewVersion[] = "There's a new version of Tallicor available. Do you want to update now to get the "
                                     "latest features and improvements?";
inline constexpr char WillRestart[] = "Tallicor will be restarted in order to complete the update.";
// In downloadFailed this text is followed by the reason, the download page and InstallOver.
inline constexpr char CannotDownload[] = "Update program cannot be downloaded. Antivirus or Windows Defender may be "
                                         "blocking it.";
inline constexpr char InstallOver[] = "Install it over existing installation of Tallicor. All existing data will be "
                                      "preserved.";
inline constexpr char Downloading[] = "Downloading the new version of Tallicor...";
// The wording matches the NoKey reason built in VerifiedDownload::fetch.
inline constexpr char NoUpdateKey[] = "This installation of Tallicor has no update key, so a downloaded update cannot "
                                      "be verified and is never installed.";
inline constexpr char PackageReady[] = "The new version of Tallicor has been downloaded and verified. Your system's "
                                       "package installer opens now: install it there, then start Tallicor again.";
} // namespace UpdateTexts
