#include "platform/ui/list_controls.h"

#include "platform/ui/dialog.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <cstring>

namespace orvessa::ui {

namespace {

bool lessIgnoringCase(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }

// The first index after start (wrapping round) whose text passes the test; a start outside
// the list searches from the top.
template <typename TextAt, typename Test>
int searchFrom(int count, int start, TextAt textAt, Test test) {
    if (count <= 0)
        return ListError;
    const int first = (start < 0 || start >= count) ? 0 : start + 1;
    for (int step = 0; step < count; ++step) {
        const int i = (first + step) % count;
        if (test(textAt(i)))
            return i;
    }
    return ListError;
}

auto beginsWith(const QString &prefix) {
    return [&prefix](const QString &t) { return t.startsWith(prefix, Qt::CaseInsensitive); };
}

auto equalsIgnoringCase(const QString &text) {
    return [&text](const QString &t) { return QString::compare(t, text, Qt::CaseInsensitive) == 0; };
}

// Where AddString puts a text in a sorted box: after every text that is not greater.
template <typename TextAt>
int upperBound(int count, const QString &text, TextAt textAt) {
    int low = 0, high = count;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (lessIgnoringCase(text, textAt(mid)))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

} // namespace

int copyToBuffer(const QString &text, char *buffer, int size) {
    if (!buffer || size <= 0)
        return ListError;
    const QByteArray utf8 = text.toUtf8();
    int n = std::min<int>(utf8.size(), size - 1);
    // Never end inside a multi-byte character: back up over continuation bytes.
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.constData(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

// ---- ListBox ----

ListBox::ListBox(QWidget *parent) : QListWidget(parent) {}

ListBox::ListBox(Dialog *dialog, int resourceId) {
    if (auto *old = qobject_cast<QListWidget *>(dialog->control(resourceId))) {
        setSelectionMode(old->selectionMode());
        if (auto *oldBox = qobject_cast<ListBox *>(old))
            sorted_ = oldBox->IsSorted();
    }
    dialog->adoptControl(resourceId, this);
}

bool ListBox::IsMultipleSelection() const {
    return selectionMode() == MultiSelection || selectionMode() == ExtendedSelection;
}

int ListBox::sortedPosition(const QString &text) const {
    return upperBound(count(), text, [this](int i) { return item(i)->text(); });
}

int ListBox::AddString(const QString &text) {
    const QSignalBlocker quiet(this);
    const int index = sorted_ ? sortedPosition(text) : count();
    insertItem(index, text);
    return index;
}

int ListBox::AddStrings(const QStringList &texts) {
    const QSignalBlocker quiet(this);
    if (!sorted_) {
        addItems(texts);
    } else if (count() == 0) {
        QStringList ordered = texts;
        std::stable_sort(ordered.begin(), ordered.end(), lessIgnoringCase);
        addItems(ordered);
    } else {
        for (const QString &t : texts)
            insertItem(sortedPosition(t), t);
    }
    return static_cast<int>(texts.size());
}

int ListBox::InsertString(const QString &text, int index) {
    if (index == -1)
        index = count();
    if (index < 0 || index > count())
        return ListError;
    const QSignalBlocker quiet(this);
    insertItem(index, text);
    return index;
}

int ListBox::DeleteString(int index) {
    if (index < 0 || index >= count())
        return ListError;
    const QSignalBlocker quiet(this);
    delete takeItem(index);
    return count();
}

void ListBox::ClearList() {
    const QSignalBlocker quiet(this);
    clear();
}

QString ListBox::GetString(int index) const {
    const QListWidgetItem *i = item(index);
    return i ? i->text() : QString();
}

int ListBox::GetStringLen(int index) const {
    const QListWidgetItem *i = item(index);
    return i ? static_cast<int>(i->text().size()) : ListError;
}

int ListBox::GetSelIndex() const {
    const QListWidgetItem *i = currentItem();
    if (!i)
        return ListError;
    return (IsMultipleSelection() || i->isSelected()) ? currentRow() : ListError;
}

int ListBox::SetSelIndex(int index) {
    if (IsMultipleSelection())
        return ListError;
    const QSignalBlocker quiet(this);
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return ListError;
    }
    setCurrentRow(index);
    return index;
}

QString ListBox::GetSelString() const { return GetString(GetSelIndex()); }

int ListBox::GetSelString(char *buffer, int size) const {
    const int index = GetSelIndex();
    if (index < 0)
        return ListError;
    return copyToBuffer(GetString(index), buffer, size);
}

int ListBox::SetSelString(const QString &prefix, int start) {
    if (IsMultipleSelection())
        return ListError;
    const int index = FindString(prefix, start);
    return index < 0 ? ListError : SetSelIndex(index);
}

int ListBox::FindString(const QString &prefix, int start) const {
    return searchFrom(count(), start, [this](int i) { return item(i)->text(); }, beginsWith(prefix));
}

int ListBox::FindExactString(const QString &text, int start) const {
    return searchFrom(count(), start, [this](int i) { return item(i)->text(); }, equalsIgnoringCase(text));
}

int ListBox::GetSelCount() const {
    if (!IsMultipleSelection())
        return GetSelIndex() < 0 ? 0 : 1;
    return static_cast<int>(selectedItems().size());
}

std::vector<int> ListBox::GetSelIndexes() const {
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

int ListBox::SetSel(int index, bool select) {
    if (!IsMultipleSelection() || index < -1 || index >= count())
        return ListError;
    const QSignalBlocker quiet(this);
    if (index == -1) {
        for (int i = 0; i < count(); ++i)
            item(i)->setSelected(select);
    } else {
        item(index)->setSelected(select);
    }
    return 0;
}

// ---- ComboBox ----

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent) {
    // Typed text is a value, not a new line of the list.
    setInsertPolicy(NoInsert);
}

ComboBox::ComboBox(Dialog *dialog, int resourceId) : ComboBox(nullptr) {
    if (auto *old = qobject_cast<QComboBox *>(dialog->control(resourceId))) {
        setEditable(old->isEditable());
        if (auto *oldBox = qobject_cast<ComboBox *>(old)) {
            sorted_ = oldBox->IsSorted();
            LimitText(oldBox->TextLimit());
        }
    }
    dialog->adoptControl(resourceId, this);
}

void ComboBox::LimitText(int characters) {
    limit_ = std::max(characters, 0);
    if (QLineEdit *edit = lineEdit())
        edit->setMaxLength(limit_ > 0 ? limit_ : 32767);
}

int ComboBox::TextLimit() const { return limit_; }

int ComboBox::sortedPosition(const QString &text) const {
    return upperBound(count(), text, [this](int i) { return itemText(i); });
}

int ComboBox::AddString(const QString &text) { return InsertString(text, sorted_ ? sortedPosition(text) : -1); }

int ComboBox::AddStrings(const QStringList &texts) {
    if (sorted_ && count() > 0) {
        for (const QString &t : texts)
            AddString(t);
        return static_cast<int>(texts.size());
    }
    QStringList ordered = texts;
    if (sorted_)
        std::stable_sort(ordered.begin(), ordered.end(), lessIgnoringCase);
    const QSignalBlocker quiet(this);
    const int before = currentIndex();
    const QString edit = currentText();
    addItems(ordered);
    // Adding lines selects none of them (the box would pick the first of an empty list).
    if (before < 0 && currentIndex() >= 0) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(edit);
    }
    return static_cast<int>(texts.size());
}

int ComboBox::InsertString(const QString &text, int index) {
    if (index == -1)
        index = count();
    if (index < 0 || index > count())
        return ListError;
    const QSignalBlocker quiet(this);
    const int before = currentIndex();
    const QString edit = currentText();
    insertItem(index, text);
    if (before < 0 && currentIndex() >= 0) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(edit);
    }
    return index;
}

int ComboBox::DeleteString(int index) {
    if (index < 0 || index >= count())
        return ListError;
    const QSignalBlocker quiet(this);
    removeItem(index);
    return count();
}

void ComboBox::ClearList() {
    const QSignalBlocker quiet(this);
    clear();
    clearEditText();
}

QString ComboBox::GetString(int index) const { return (index >= 0 && index < count()) ? itemText(index) : QString(); }

int ComboBox::GetStringLen(int index) const {
    return (index >= 0 && index < count()) ? static_cast<int>(itemText(index).size()) : ListError;
}

int ComboBox::SetSelIndex(int index) {
    const QSignalBlocker quiet(this);
    if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        return ListError;
    }
    setCurrentIndex(index);
    return index;
}

QString ComboBox::GetSelString() const { return GetString(currentIndex()); }

int ComboBox::GetSelString(char *buffer, int size) const {
    if (currentIndex() < 0)
        return ListError;
    return copyToBuffer(GetSelString(), buffer, size);
}

int ComboBox::SetSelString(const QString &prefix, int start) {
    const int index = FindString(prefix, start);
    return index < 0 ? ListError : SetSelIndex(index);
}

int ComboBox::FindString(const QString &prefix, int start) const {
    return searchFrom(count(), start, [this](int i) { return itemText(i); }, beginsWith(prefix));
}

int ComboBox::FindExactString(const QString &text, int start) const {
    return searchFrom(count(), start, [this](int i) { return itemText(i); }, equalsIgnoringCase(text));
}

void ComboBox::SetText(const QString &text) {
    if (isEditable())
        setEditText(limit_ > 0 ? text.left(limit_) : text);
    else
        SetSelIndex(FindExactString(text));
}

} // namespace orvessa::ui
