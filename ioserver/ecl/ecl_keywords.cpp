/*
 * Turns a word of a module line into its number by going through one constant table from the top
 * and taking the first entry that matches. Several spellings may share a number: "skip" gives the
 * value of "return", and ":timer" that of ":loop". Section words are stored with their colon, so
 * the caller must leave it on the word. Upper and lower case count as equal for the letters A to Z
 * alone.
 */
#include "ioserver/ecl/ecl_keywords.h"

#include <array>
#include <utility>

namespace orvessa::ecl {

namespace {

using Entry = std::pair<std::string_view, int>;

// 52 keywords and 6 section words.
constexpr std::array<Entry, 58> kWords{{
    {"else", KW_ELSE},
    {"end", KW_END},
    {"endif", KW_ENDIF},
    {"resident", KW_RESIDENT},
    {"return", KW_RETURN},
    {"skip", KW_RETURN},
    {"stop", KW_STOP},
    {"ifcardequal", KW_IFCARDEQUAL},
    {"ifcardingroup", KW_IFCARDINGROUP},
    {"ifcardinvalid", KW_IFCARDINVALID},
    {"ifcardvalid", KW_IFCARDVALID},
    {"ifcomputername", KW_IFCOMPUTERNAME},
    {"ifcounterequal", KW_IFCOUNTEREQUAL},
    {"ifcountergreater", KW_IFCOUNTERGREATER},
    {"ifcounterless", KW_IFCOUNTERLESS},
    {"ifpointaccess", KW_IFPOINTACCESS},
    {"ifpointclosed", KW_IFPOINTCLOSED},
    {"ifpointingroup", KW_IFPOINTINGROUP},
    {"ifpointopen", KW_IFPOINTOPEN},
    {"ifpointsecure", KW_IFPOINTSECURE},
    {"iftime", KW_IFTIME},
    {"iftimerexpired", KW_IFTIMEREXPIRED},
    {"iftsactive", KW_IFTSACTIVE},
    {"ifuserid", KW_IFUSERID},
    {"access", KW_ACCESS},
    {"arm", KW_ARM},
    {"close", KW_CLOSE},
    {"connect", KW_CONNECT},
    {"disable", KW_DISABLE},
    {"disarm", KW_DISARM},
    {"disconnect", KW_DISCONNECT},
    {"enable", KW_ENABLE},
    {"grant", KW_GRANT},
    {"latchoff", KW_LATCHOFF},
    {"latchon", KW_LATCHON},
    {"lock", KW_LOCK},
    {"modified", KW_MODIFIED},
    {"open", KW_OPEN},
    {"pulse", KW_PULSE},
    {"secure", KW_SECURE},
    {"unlock", KW_UNLOCK},
    {"update", KW_UPDATE},
    {"decrementcounter", KW_DECREMENTCOUNTER},
    {"incrementcounter", KW_INCREMENTCOUNTER},
    {"output", KW_OUTPUT},
    {"outputargs", KW_OUTPUTARGS},
    {"resetcounter", KW_RESETCOUNTER},
    {"resettimer", KW_RESETTIMER},
    {"runcmd", KW_RUNCMD},
    {"settimer", KW_SETTIMER},
    {"startecl", KW_STARTECL},
    {"stopecl", KW_STOPECL},
    {":closing", KW_SECTION_CLOSING},
    {":loop", KW_SECTION_LOOP},
    {":timer", KW_SECTION_LOOP},
    {":timers", KW_SECTION_LOOP},
    {":reentry", KW_SECTION_REENTRY},
    {":startup", KW_SECTION_STARTUP},
}};

// ASCII only: the server's locale must not change which words are keywords.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The length test keeps b[i] in range below and rules out matches on a mere beginning: "iftime" is
// not "iftimerexpired".
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace

// An empty word matches no entry and gives KW_NONE. So does a word cut at kWordLength, since the
// longest keywords have 16 characters.
int LookUpKeyword(std::string_view word) {
    for (const auto &[text, value] : kWords)
        if (equalsNoCase(word, text))
            return value;
    // Zero lies outside the ranges of IsPanelCommand, IsCondition and IsSectionWord, so an unknown
    // word passes none of these tests.
    return KW_NONE;
}

} // namespace orvessa::ecl
