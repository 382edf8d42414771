// The "Auto Archiving" page: how often, on which day and at which hour the station archives,
// and when the next archive falls due.
#include "common/names.h"
#include "common/timedate.h"
#include "custlib/prefs/common_prefs_dialog.h"
#include "platform/ui/list_controls.h"

namespace orvessa {

using namespace prefs_ids;

namespace {

// The list position is the hour itself: 0 gives "12:00 am", 12 gives "12:00 pm" and 13 gives "1:00
// pm".
QStringList hourNames() {
    QStringList hours;
    for (int hour = 0; hour < 24; ++hour)
        hours << QStringLiteral("%1:00 %2").arg(hour % 12 == 0 ? 12 : hour % 12).arg(hour < 12 ? "am" : "pm");
    return hours;
}

// 11, 12 and 13 take "th" despite their last digit, so 11 gives "11th" but 21 gives "21st".
QString ordinal(int n) {
    const int lastTwo = n % 100;
    const char *suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

// Position is the day less one, and "last day" takes the place of ArchiveLastDayOfMonth itself, so
// the final position reads back as that value.
QStringList dayOfMonthNames() {
    QStringList days;
    for (int day = 1; day < ArchiveLastDayOfMonth; ++day)
        days << ordinal(day);
    days << QStringLiteral("last day");
    return days;
}

// Replaces the list and selects an entry. A position outside the list, such as -1, falls back to
// the first, so a filled box starts with a choice.
void fill(ui::ComboBox *combo, const QStringList &items, int selected) {
    combo->ClearList();
    combo->AddStrings(items);
    combo->SetSelIndex(selected >= 0 && selected < items.size() ? selected : 0);
}

bool listedFrequency(int frequency) { return frequency >= ArchiveNone && frequency <= ArchiveMonthly; }

} // namespace

void CommonPrefsDialog::LoadArchivePage() {
    auto *frequency = control<ui::ComboBox>(FrequencyCombo);
    // The order of these entries matters: ReadAutoArchiveControls stores the chosen position
    // directly as the frequency.
    fill(frequency,
         {QString::fromLatin1(IniVocabulary[IV_None]), QStringLiteral("Daily"), QStringLiteral("Weekly"),
          QStringLiteral("Monthly")},
         schedule_.GetFrequency());
    // A number of seconds (or another value the box does not list) shows no choice and stays
    // the schedule's until the user makes one.
    if (!listedFrequency(schedule_.GetFrequency()))
        frequency->SetSelIndex(-1);
    fill(control<ui::ComboBox>(HourCombo), hourNames(), schedule_.GetHour());
    fill(control<ui::ComboBox>(DayOfWeekCombo),
         {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
          QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday")},
         schedule_.GetDayOfWeek());
    // Every day from the 28th on is the last day, as the schedule reads it.
    const int day = schedule_.GetDayOfMonth();
    // Later days are brought down to the last entry before the shift to a position: with the limit
    // at 28, day 31 becomes 28 and selects position 27, "last day", while day 1 selects position
    // 0.
    fill(control<ui::ComboBox>(DayOfMonthCombo), dayOfMonthNames(),
         (day >= ArchiveLastDayOfMonth ? ArchiveLastDayOfMonth : day) - 1);
}

void CommonPrefsDialog::ReadAutoArchiveControls() {
    // With no choice shown the position is negative, and the stored frequency, perhaps a number of
    // seconds, is kept.
    if (const int chosen = control<ui::ComboBox>(FrequencyCombo)->GetSelIndex(); chosen >= 0)
        schedule_.SetFrequency(chosen);
    schedule_.SetDayOfWeek(control<ui::ComboBox>(DayOfWeekCombo)->GetSelIndex());
    // Undoes the shift made on loading: position 0 is day 1.
    schedule_.SetDayOfMonth(control<ui::ComboBox>(DayOfMonthCombo)->GetSelIndex() + 1);
    schedule_.SetHour(control<ui::ComboBox>(HourCombo)->GetSelIndex());
}

// Reads the boxes back into the dialog's schedule, then shows the pickers that frequency needs and
// the next archive time. The boxes must be filled before this runs, since whatever they hold
// overwrites the schedule; setupWindow loads the page first for that reason.
void CommonPrefsDialog::UpdateArchiveDisplay() {
    ReadAutoArchiveControls();
    const timedate::Seconds next = ComputeNextAutoArchive(schedule_);
    const int frequency = schedule_.GetFrequency();
    // No archiving, or a frequency the box does not list, hides the hour and both day pickers.
    const bool timed = frequency == ArchiveDaily || frequency == ArchiveWeekly || frequency == ArchiveMonthly;
    tabSheet_->ShowControl(HourCombo, timed);
    tabSheet_->ShowControl(AtLabel, timed);
    tabSheet_->ShowControl(DayOfWeekCombo, frequency == ArchiveWeekly);
    tabSheet_->ShowControl(DayOfMonthCombo, frequency == ArchiveMonthly);
    tabSheet_->ShowControl(OnLabel, frequency == ArchiveWeekly || frequency == ArchiveMonthly);
    // The label runs into the picker beside it, as in "on the 3rd" or "on Monday".
    SetText(OnLabel, frequency == ArchiveMonthly ? QStringLiteral("on the") : QStringLiteral("on"));

    char buffer[80] = "";
    const char *shown = FormatAutoArchiveTime(next, buffer, sizeof buffer, "%A, %B %d, %Y at %I:00 %p");
    // A null answer from the formatter clears the text instead of leaving the previous time on
    // show.
    SetText(NextArchiveText, QString::fromLatin1(shown ? shown : ""));
}

} // namespace orvessa
