/*
 * Keeps the badge table in step with the card rows and drives the badge designer through a
 * conversation. UpdateBadge builds a badge row from the stored badge, the card and its misc
 * fields, WriteBadgeRow stores it by one of three ways, and SelectRecord then shows it to the
 * designer. The table work depends on settings_.GetExists(), the designer commands on
 * conversation_, and neither needs the other. Open and Close share a use count, so each successful
 * Open needs one Close.
 */
#include "card/badge/badging.h"

#include "platform/paths/paths.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace orvessa {

namespace {

// Not owned here: whoever sets it must clear or replace it before the object goes away.
TBadging *programBadging = nullptr;

constexpr const char *ExecutePendingItem = "ExecutePending";

// The fixed format keeps long keys readable in messages: 12345678 prints as those digits, with no
// decimals and no exponent.
std::string keyText(double key) {
    char text[40];
    std::snprintf(text, sizeof text, "%.0f", key);
    return text;
}

} // namespace

// Runs a nested event loop, so timers and repaints go on while the caller waits; user input is
// held back until the loop ends. Other code can therefore run before this returns.
void BadgeClock::Wait(int milliseconds) {
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

TBadging::TBadging() : table_(std::make_unique<pxBadge>()) {}

TBadging::~TBadging() = default;

// Null goes back to the built-in clock. A given clock is kept by pointer and must outlive its use
// here.
void TBadging::SetClock(BadgeClock *clock) { clock_ = clock ? clock : &defaultClock_; }

// Reads digits up to the first other character: "0042" gives 42, "12A" gives 12, and null, empty
// or "A12" give 0. A double holds whole numbers exactly up to 15 digits.
double TBadging::DataKey(const char *number) {
    double value = 0;
    for (const char *c = number ? number : ""; *c >= '0' && *c <= '9'; ++c)
        value = value * 10 + (*c - '0');
    return value;
}

// Only a successful call raises the count, so a caller that gets false must not call Close.
bool TBadging::Open() {
    if (!conversation_)
        return false;
    if (!conversation_->IsConnected())
        conversation_->Connect(Service, Topic);
    if (!conversation_->IsConnected())
        return false;
    ++useCount_;
    return true;
}

// Only the Close that brings the count to zero disconnects. In UpdateBadge the count goes to 1,
// SelectRecord takes it to 2 and back to 1, and the last Close ends the conversation.
bool TBadging::Close() {
    if (!conversation_)
        return true;
    if (--useCount_ <= 0) {
        useCount_ = 0;
        conversation_->DisconnectAll();
    }
    return true;
}

// The answers are not looked at: the wait itself gives the designer its time.
bool TBadging::WaitForDesigner(int milliseconds) {
    if (!conversation_)
        return true;
    nstring answer;
    for (int i = 0; i < 2; ++i)
        conversation_->Request(ExecutePendingItem, answer);
    clock_->Wait(milliseconds);
    for (int i = 0; i < 2; ++i)
        conversation_->Request(ExecutePendingItem, answer);
    return true;
}

bool TBadging::Execute(const char *text) { return conversation_ && conversation_->Execute(text); }

// For number "42" the designer gets "[SELECT WHERE DataKey = 42]", once before the wait and once
// after it. The result says whether the conversation could be opened, not whether the designer
// took the command.
bool TBadging::SelectRecord(const char *number) {
    if (!Open())
        return false;
    const std::string select = std::string("[SELECT WHERE DataKey = ") + (number ? number : "") + "]";
    Execute(select.c_str());
    WaitForDesigner(SelectWaitMs);
    Execute(select.c_str());
    return Close();
}

bool TBadging::Capture() {
    if (!Open())
        return false;
    WaitForDesigner(SelectWaitMs);
    const int video = settings_.GetVideo();
    Execute(video == 1 ? "[TWAIN]" : video == 2 ? "[BITMAP]" : "[VIDEO]");
    // Waiting before Close keeps the conversation connected while the capture gets its time.
    WaitForDesigner(CaptureAfterWaitMs);
    return Close();
}

bool TBadging::Print() {
    if (!Open())
        return false;
    WaitForDesigner(SelectWaitMs);
    Execute("[PRINT]");
    return Close();
}

bool TBadging::FindBadge(const char *number, pxBadgeRecord &row) {
    if (!settings_.GetExists())
        return false;
    // The key stays in the row even when nothing is found, which is why UpdateBadge resets its
    // record after a miss.
    row.SetNumber("Datakey", DataKey(number));
    return table_->Find(row);
}

// Empty when the row names no photo, no picture folder is set, or the stored name is not a bare
// file name; DeleteBadge then touches no file.
std::string TBadging::PicturePath(const pxBadgeRecord &row) const {
    const std::string photo = row.Text("PhotoFile");
    nstring folder;
    if (photo.empty() || !settings_.GetPictureDir(folder))
        return {};
    if (!IsBarePictureName(photo)) {
        std::fprintf(stderr, "orvessa: badge row %s: PhotoFile \"%s\" is not a file name in the picture folder; "
                             "not used\n",
                     keyText(row.Number("Datakey")).c_str(), photo.c_str());
        return {};
    }
    return paths::hostPath(paths::joinPath(folder.Text(), photo));
}

bool TBadging::DeleteBadge(const char *number, bool deletePicture) {
    if (!settings_.GetExists())
        return false;
    pxBadgeRecord row;
    // A card without a badge row has nothing to delete, which counts as success.
    if (!FindBadge(number, row))
        return true;
    if (deletePicture)
        if (const std::string picture = PicturePath(row); !picture.empty()) {
            std::error_code error; // a picture already gone is no error
            if (!std::filesystem::remove(picture, error) && error)
                std::fprintf(stderr, "orvessa: badge row %s: cannot delete %s: %s\n",
                             keyText(row.Number("Datakey")).c_str(), picture.c_str(), error.message().c_str());
        }
    // The row goes even when its picture could not be removed; that failure is only reported.
    table_->Delete(row);
    return true;
}

// The row starts as the stored number's badge row, takes the card's texts and its misc fields
// 11 to 18, and is written under the new number. PhotoFile and Changed are the designer's: a
// write keeps what the table holds then, so a capture that ended meanwhile is not undone.
bool TBadging::UpdateBadge(const pxCardRecord &stored, const char *, const pxCardRecord &row, const char *templateText,
                           bool newCard, bool written) {
    if (!settings_.GetExists())
        return false;
    // The table is updated even when the designer cannot be reached; opened only decides whether
    // the record is selected and the conversation closed below.
    const bool opened = Open();
    const std::string storedNumber = stored.Text("Number"), number = row.Text("Number");
    pxBadgeRecord badge;
    // A card not stored yet has no number, and no badge row: Datakey 0 is another card's.
    if (!storedNumber.empty() && !FindBadge(storedNumber.c_str(), badge))
        badge = pxBadgeRecord();
    badge.SetNumber("Datakey", DataKey(number.c_str()));
    badge.SetNumber("Template", DataKey(templateText));
    badge.SetText("Name", row.Text("Name"));
    badge.SetText("CardNumber", number);
    pxMisc misc;
    pxMiscRecord fields;
    fields.SetText("Number", number);
    // Field_11 goes to Field1 and so on up to Field_18 to Field8, which relies on both runs of
    // columns being consecutive. Without a misc row the badge keeps the fields it started with.
    if (misc.Find(fields))
        for (int i = 0; i < 8; ++i)
            pxSetText(badge, pxBadgeRecord::Index("Field1") + i, pxText(fields, pxMiscRecord::Index("Field_11") + i));
    WriteBadgeRow(badge, newCard, storedNumber == number, stored, written);
    if (opened) {
        SelectRecord(number.c_str());
        Close();
    }
    return written;
}

// An unchanged number updates the row in place, a new card inserts one, and any other change of
// number moves the old row. The number is compared first, so newCard matters only when the numbers
// differ. Where no branch sets written, it keeps the caller's value.
void TBadging::WriteBadgeRow(pxBadgeRecord &badge, bool newCard, bool sameNumber, const pxCardRecord &stored,
                             bool &written) {
    pxBadgeRecord there;
    there.SetNumber("Datakey", badge.Number("Datakey"));
    if (sameNumber) {
        const bool changed = table_->Modify(there, [&badge](pxRecord &r) {
            auto &current = static_cast<pxBadgeRecord &>(r);
            current.SetNumber("Template", badge.Number("Template"));
            // Copies every column from Name through Field8 by index, so a column added between
            // them would be overwritten too.
            for (int i = pxBadgeRecord::Index("Name"); i <= pxBadgeRecord::Index("Field8"); ++i)
                pxSetText(current, i, pxText(badge, i));
            return true;
        });
        // Inserts only when the row does not exist; any other failed change must not lead to a
        // second row.
        if (!changed && table_->LastResult() == dbengine::kRowNotFound)
            table_->Insert(badge);
        written = true;
    } else if (newCard) {
        // A badge row already there for a new card's number is left as it is.
        if (!table_->Find(there)) {
            table_->Insert(badge);
            written = true;
        }
    } else if (MoveBadgeRow(badge, stored)) {
        written = true;
    }
}

// A renumbered card's row moves with its picture in one run of changes: the old row read
// again inside it, the new one inserted, the old one deleted (its picture file stays).
bool TBadging::MoveBadgeRow(pxBadgeRecord &badge, const pxCardRecord &stored) {
    const std::string storedNumber = stored.Text("Number");
    if (!table_->BeginChanges())
        return false;
    pxBadgeRecord old;
    // PhotoFile and Changed are read again here because the designer may have changed them since
    // UpdateBadge loaded the badge.
    if (FindBadge(storedNumber.c_str(), old)) {
        badge.SetText("PhotoFile", old.Text("PhotoFile"));
        badge.SetText("Changed", old.Text("Changed"));
    }
    // Inserting before deleting means a refused new row, such as one whose key is taken, leaves
    // the old row in place.
    if (!table_->Insert(badge)) {
        std::fprintf(stderr, "orvessa: badge row %s: cannot be written (engine result 0x%04X); the row of card %s "
                             "stays\n",
                     keyText(badge.Number("Datakey")).c_str(), static_cast<unsigned>(table_->LastResult()),
                     storedNumber.c_str());
        table_->CancelChanges();
        return false;
    }
    // The picture is kept because the new row now names the same file.
    DeleteBadge(storedNumber.c_str(), false);
    return table_->EndChanges();
}

TBadging *ProgramBadging() { return programBadging; }

void SetProgramBadging(TBadging *badging) { programBadging = badging; }

} // namespace orvessa
