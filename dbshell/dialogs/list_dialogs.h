#pragma once
// The message dialog with a list of lines under its text (list 202, 290 pixels wide and eight
// lines high) and a detail box under the list (control 201):
//   TListDialog         the caller's lines, sorted
//   TErrorListDialog    pairs shown as "first<tab>second"; selecting a line shows the text after
//                       its tab in the detail box; OK reads "&Save Valid"
//   TQueryListDialog    the same with an OK button reading "&OK"
//   TSelectListDialog   the first list of the caller's pair; OK puts the selected line into the
//                       second list
//   TMessageListDialog  the caller's lines in their order, in a window that can be resized
// The list's tab stop lies far right, so a line shows its text before the tab.
#include "dbshell/dialogs/msg_dialog.h"
#ifndef Q_MOC_RUN // the moc does not read the concepts the string values use
#include "common/strlist.h"
#endif

namespace orvessa {

namespace ui {
class ListBox;
}

class TListDialog : public TMsgDialog {
    Q_OBJECT
public:
    static constexpr int ListId = 202, DetailId = 201;
    static constexpr int ListWidth = 290, ListLines = 8;
    // The list box's tab stop, in dialog units (a quarter of the average character width).
    static constexpr int TabStopUnits = 400;
    static constexpr int SelectedLineLength = 100;

    TListDialog(QWidget *parent, ContainerWithIterator<nstring> *lines, const std::string &text,
                const std::string &title, unsigned style, const char *resource = ResourceName);

    ui::ListBox *List() const { return list_; }
    TTextBox *Detail() const { return detail_; }
    // Notifications of the list box.
    virtual void EvListNotify(ui::Notify notification);

protected:
    void SetupWindow() override;
    void ComputeSize() override;
    void LayOut() override;
    void paintEvent(QPaintEvent *event) override;
    // Clears the list and adds the caller's lines in order.
    virtual void FillLines();
    void SetOkCaption(const char *caption);

    ContainerWithIterator<nstring> *lines_;
    ui::ListBox *list_ = nullptr;
    TTextBox *detail_ = nullptr;
    bool fillWidth_ = false; // list and detail box as wide as the client area allows
};

class TErrorListDialog : public TListDialog {
    Q_OBJECT
public:
    TErrorListDialog(QWidget *parent, StringPairList *pairs, const std::string &text, const std::string &title,
                     unsigned style);
    void EvListNotify(ui::Notify notification) override;

protected:
    void SetupWindow() override;
    void FillLines() override;

    StringPairList *pairs_;
};

class TQueryListDialog : public TErrorListDialog {
    Q_OBJECT
public:
    TQueryListDialog(QWidget *parent, StringPairList *pairs, const std::string &text, const std::string &title);

protected:
    void SetupWindow() override;
};

// The lines shown and where the chosen one goes (may be the same list).
struct SelectListPair {
    ContainerWithIterator<nstring> *shown;
    ContainerWithIterator<nstring> *chosen;
};

class TSelectListDialog : public TListDialog {
    Q_OBJECT
public:
    TSelectListDialog(QWidget *parent, SelectListPair lists, const std::string &text, const std::string &title,
                      unsigned style);
    void CmOk();

protected:
    void SetupWindow() override;
    void cmOk() override { CmOk(); }

    ContainerWithIterator<nstring> *chosen_;
};

class TMessageListDialog : public TListDialog {
    Q_OBJECT
public:
    TMessageListDialog(QWidget *parent, ContainerWithIterator<nstring> *lines, const std::string &text,
                       const std::string &title, unsigned style);

protected:
    void SetupWindow() override;
};

} // namespace orvessa
