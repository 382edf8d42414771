#pragma once
// The words of the Event Control Language and their values. A panel command's value is its
// command code (below 256); every other keyword has a value of its own above 256 ("return"
// and "skip" share one), and the six section words name four sections.
#include <string_view>

namespace orvessa::ecl {

enum Keyword : int {
    KW_NONE = 0,
    // Panel commands: their command codes.
    KW_CLOSE = 1,
    KW_OPEN = 2,
    KW_SECURE = 3,
    KW_ACCESS = 5,
    KW_GRANT = 6,
    KW_PULSE = 7,
    KW_ARM = 8,
    KW_DISARM = 9,
    KW_LATCHON = 10,
    KW_LATCHOFF = 11,
    KW_LOCK = 16,
    KW_UNLOCK = 17,
    KW_CONNECT = 20,
    KW_DISCONNECT = 21,
    KW_MODIFIED = 23,
    KW_UPDATE = 24,
    KW_ENABLE = 71,
    KW_DISABLE = 72,
    // Steering the pass.
    KW_ELSE = 257,
    KW_END,
    KW_ENDIF,
    KW_RESIDENT,
    KW_RETURN, // also "skip"
    KW_STOP,
    // Conditions, "ifcardequal" to "ifuserid".
    KW_IFCARDEQUAL,
    KW_IFCARDINGROUP,
    KW_IFCARDINVALID,
    KW_IFCARDVALID,
    KW_IFCOMPUTERNAME,
    KW_IFCOUNTEREQUAL,
    KW_IFCOUNTERGREATER,
    KW_IFCOUNTERLESS,
    KW_IFPOINTACCESS,
    KW_IFPOINTCLOSED,
    KW_IFPOINTINGROUP,
    KW_IFPOINTOPEN,
    KW_IFPOINTSECURE,
    KW_IFTIME,
    KW_IFTIMEREXPIRED,
    KW_IFTSACTIVE,
    KW_IFUSERID,
    // Other actions.
    KW_DECREMENTCOUNTER,
    KW_INCREMENTCOUNTER,
    KW_OUTPUT,
    KW_OUTPUTARGS,
    KW_RESETCOUNTER,
    KW_RESETTIMER,
    KW_RUNCMD,
    KW_SETTIMER,
    KW_STARTECL,
    KW_STOPECL,
    // Section words.
    KW_SECTION_STARTUP,
    KW_SECTION_LOOP, // ":loop", ":timer", ":timers"
    KW_SECTION_REENTRY,
    KW_SECTION_CLOSING,
};

// The value of a word, compared without regard to case; 0 when it is no keyword.
int LookUpKeyword(std::string_view word);

inline bool IsPanelCommand(int keyword) { return keyword > KW_NONE && keyword < 256; }
inline bool IsCondition(int keyword) { return keyword >= KW_IFCARDEQUAL && keyword <= KW_IFUSERID; }
inline bool IsSectionWord(int keyword) { return keyword >= KW_SECTION_STARTUP && keyword <= KW_SECTION_CLOSING; }
// The keywords whose argument is a slot and a text.
inline bool TakesSlot(int keyword) { return keyword == KW_OUTPUT || keyword == KW_OUTPUTARGS; }

} // namespace orvessa::ecl
