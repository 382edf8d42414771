/*
 * Holds fixed operator messages as inline constants, so the files that include them share one
 * object for each text.
 */
#pragma once
// Texts of the view base shown to the operator.
namespace orvessa::reports::texts {

inline constexpr const char *kNoTimer = "Unable to create required timer.";
inline constexpr const char *kBuildCancelled = "The report was not finished, so nothing was printed.";
// Ends in a colon and a space, ready for a reason to follow.
inline constexpr const char *kBuildFailed = "The report could not be built, so nothing was printed: ";
inline constexpr const char *kPrintFailed = "The report could not be printed in full: ";
inline constexpr const char *kProcessing = "Processing";
inline constexpr const char *kBuildingReport = "Building Report";

} // namespace orvessa::reports::texts
