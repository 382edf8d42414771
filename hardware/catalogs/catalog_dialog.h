#pragma once
// The list and editor bases of the three catalogs the hardware-setup program keeps: graphics,
// instructions and Event Control Language modules. Each catalog is a table of named rows that
// doors, points and responses refer to by name; a name some row uses is neither renamed nor
// deleted. Nothing here is queued for the I/O server.
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/dialogs/exam_dialog.h"
#include "hardware/catalogs/name_users.h"

#include <cstdint>
#include <span>
#include <string>

class pxClass;

namespace orvessa {

// What a catalog's list differs in.
struct CatalogLook {
    int titleId;                        // the list's title, string titleId + 1000
    int bitmapId;                       // the picture beside the title
    unsigned helpContext;               // 0: none
    int deleteRefused;                  // the message of a delete refused for a name in use
    std::span<const NamingField> users; // the fields that use a row's name
};

class CatalogDialog : public ExamDialog {
    Q_OBJECT
public:
    // The operator's right that allows changes.
    static constexpr std::uint32_t Right = 2;

    CatalogDialog(QWidget *parent, pxClass &table, const CatalogLook &look);
    ~CatalogDialog() override;

    void SetupWindow() override;
    // After Yes to the question: refused with DeleteRefusal's message; else the row goes and
    // the entry before it is selected.
    void CmDelete() override;

    const CatalogLook &Look() const { return look_; }

protected:
    // The message that refuses the delete of that name, 0 to let it go: the look's message
    // while a row uses the name.
    virtual int DeleteRefusal(const std::string &name);
    // Deletes the row with that name; false when none was deleted.
    virtual bool DeleteNamed(const std::string &name) = 0;

private:
    const CatalogLook &look_;
};

class CatalogEdit : public EditDialog {
    Q_OBJECT
public:
    // captionTitleId: the title after the mode word, string captionTitleId + 1000.
    CatalogEdit(QWidget *parent, int resourceId, int mode, pxClass &table, int captionTitleId, unsigned helpContext);
    ~CatalogEdit() override;

    void SetupWindow() override;

    std::string Text(int id) const;
    void SetText(int id, const std::string &text);

protected:
    // Shows the message (its group's caption) and answers false, for a refused save.
    bool Refuse(int messageId);
    // Every control but Cancel, Help, labels and lists disabled, as in view mode.
    void MakeReadOnly();

private:
    unsigned helpContext_;
};

} // namespace orvessa
