#pragma once
// TpxBox: a list-like control of a dialog bound to one open table, filled from a string list
// the caller built or straight from a field of the table. The box never opens, closes or owns
// the table, and remembers nothing of what it was filled with.
//
// Fills append to what the box holds (callers clear it first with ClearList) and then select
// line 0 of the whole box. A box whose dialog style sorts places the lines itself.
//
//   TpxBox<ui::ListBox, StringList>   list box of a dialog
//   TpxBox<ui::ComboBox, StringList>  combo box of a dialog (the edit takes 29 characters)
#include "common/pxclass.h"
#include "common/strlist.h"
#include "platform/ui/list_controls.h"

#include <QStringList>
#include <concepts>

namespace orvessa {

namespace ui {
class Dialog;
}

// What the template needs of its base control.
template <typename Box>
concept ListLikeControl = std::derived_from<Box, QWidget> && requires(Box box, const QString &text, int index) {
    { box.AddString(text) } -> std::convertible_to<int>;
    { box.SetSelIndex(index) } -> std::convertible_to<int>;
    box.ClearList();
};

template <ListLikeControl Base, typename List = StringList>
class TpxBox : public Base {
public:
    // Text limit of a combo box as a buffer size (the terminator counts).
    static constexpr int ComboTextLimit = 30;

    // Takes the place of the dialog's control with that id.
    TpxBox(ui::Dialog *parent, int resourceId, pxClass &table) : Base(parent, resourceId), table_(table) {
        if constexpr (requires(Base b) { b.LimitText(0); })
            this->LimitText(ComboTextLimit - 1);
    }
    // A combo box with its own text limit (a buffer size, the terminator counted).
    TpxBox(ui::Dialog *parent, int resourceId, int textLimit, pxClass &table)
        requires requires(Base b) { b.LimitText(0); }
        : Base(parent, resourceId), table_(table) {
        this->LimitText(textLimit > 0 ? textLimit - 1 : 0);
    }

    pxClass &Table() const { return table_; }

    // Every string of the list in list order, then line 0 selected; answers the selection
    // call's result (ListError when the box is empty).
    virtual int Fill(StringList &list) { return FillFrom(list); }
    virtual int Fill(SortedStringSet &list) { return FillFrom(list); }
    // Any other bag of string values.
    virtual int Fill(ContainerWithIterator<nstring> &list) { return FillFrom(list); }
    // Each pair as its own text: first, " -> ", second.
    virtual int Fill(StringPairList &list) { return FillFrom(list); }

    // Field 0 of the rows whose key field equals the value.
    virtual void FillWhere(int keyField, const char *value) {
        List list;
        table_.GetFieldValuesWhere(list, 0, {{keyField, value ? value : ""}});
        Fill(list);
    }
    // The field of the rows whose key field equals the value.
    virtual void FillFieldWhere(int field, int keyField, const char *value) {
        List list;
        table_.FieldListWhere(list, field, keyField, value);
        Fill(list);
    }
    // The field of the rows that match both conditions, in the given order.
    virtual void FillFieldWhere2(int field, int keyField1, const char *value1, int keyField2, const char *value2) {
        List list;
        table_.GetFieldValuesWhere(list, field, {{keyField1, value1 ? value1 : ""}, {keyField2, value2 ? value2 : ""}});
        Fill(list);
    }
    // Field 0 of every row.
    virtual void FillAll() {
        List list;
        table_.GetFieldValues(list, 0);
        Fill(list);
    }

private:
    // One batch into the control where it offers one: the same lines as adding one by one.
    template <typename Bag>
    int FillFrom(Bag &list) {
        QStringList texts;
        texts.reserve(list.GetItemsInContainer());
        for (const auto &element : list) // the list's order, without disturbing its reader
            texts.append(QString::fromUtf8(element.Text()));
        if constexpr (requires(Base b) { b.AddStrings(texts); }) {
            this->AddStrings(texts);
        } else {
            for (const QString &text : texts)
                this->AddString(text);
        }
        return this->SetSelIndex(0);
    }

    pxClass &table_;
};

} // namespace orvessa
