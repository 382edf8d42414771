#pragma once
// What the kit's filtered edits accept as they are typed, and how the time and date edits
// check and normalise their text. Pure functions over the text, so the widgets in
// filtered_edits.h only pass characters and selections through them.
#include <QChar>
#include <QString>

namespace orvessa::edit_rules {

inline constexpr char16_t Backspace = 8;

bool NameEditAccepts(QChar c);
bool NumEditAccepts(QChar c);
bool PlusNumEditAccepts(QChar c, bool allowPlus);

bool IsColon(QChar c);
// No ":" among the (at most five) characters read.
bool ColonAllowed(const QString &text);
bool TimeEditAccepts(QChar c, const QString &text);

bool IsSeparator(QChar c);
// The separators already in the text plus the one being typed: at most 1 in a control of
// maximum length 5 (mm/dd), at most 2 otherwise.
bool SeparatorAllowed(const QString &text, int maxLength);
// selectionStart: the caret, or the start of the selection.
bool DateEditAccepts(QChar c, const QString &text, int selectionStart, int maxLength);

// Characters [start, end) to select when a check fails.
struct Selection {
    int start = 0;
    int end = 0;
    bool operator==(const Selection &) const = default;
};

// Pads single digits ("1/5" -> "01/05", "1-5-98" -> "01/05/98"), makes every separator "/"
// and answers the length of a well-formed "mm/dd" or "mm/dd/yy" (5 or 8, text rewritten),
// 0 for an empty text, -1 otherwise (text left as typed).
int NormalizeDate(QString &text);
// (first character - '0') * 10 + (second - '0') at position at; 0 when the text is too short.
int TwoDigitsAt(const QString &text, int at);

struct DateCheck {
    bool valid = false;
    QString text;          // normalised when the form was right, else as typed
    Selection faulty;      // meaningful when not valid
};
// An empty date is valid; a date without a year accepts 02/29; year 00 is a leap year.
DateCheck CheckDate(const QString &text, int maxLength);

struct TimeCheck {
    int minutes = -1;      // 0..1439, or -1
    QString text;          // what the control holds afterwards
    Selection faulty;      // meaningful when minutes is -1
};
// "h:mm" or "hh:mm"; characters after the fifth are not looked at; empty is invalid.
TimeCheck CheckTime(const QString &text);

} // namespace orvessa::edit_rules
