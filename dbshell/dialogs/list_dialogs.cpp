/*
 * Builds a message dialog with a list and a detail box under its text, and adapts it for error,
 * query, selection and message lists. The constructor makes the controls, SetupWindow fills them
 * through the virtual FillLines, and ComputeSize and LayOut replace the first geometry. Derived
 * classes run the inherited SetupWindow and then set their own OK caption, so the last caption set
 * is the one shown. List notifications arrive at the virtual EvListNotify, which does nothing
 * unless a class overrides it.
 */
#include "dbshell/dialogs/list_dialogs.h"

#include "custlib/drawing_tools.h"
#include "dbshell/dialogs/text_box.h"
#include "platform/ui/list_controls.h"

#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>

namespace orvessa {

namespace {

// Only a first placement: ComputeSize sets the sizes again and LayOut the positions.
constexpr int ListLeft = 19, ListTop = 64, ListInitialWidth = 232, ListInitialHeight = 212;
constexpr int DetailLeft = 19, DetailTop = 19, DetailInitialHeight = 32;
constexpr int DetailFrameInset = 2;

// A list line as a list box with one tab stop draws it: the text before the first tab at the
// left, the rest from the stop on (cut off by the list's edge).
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(QObject *parent, int stopPixels) : QStyledItemDelegate(parent), stop_(stopPixels) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        // With the text emptied the style draws only the background and the selection; the two
        // text parts are drawn by hand below.
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        painter->save();
        // The text after the tab may start beyond the row's edge, and the clip keeps it from being
        // painted outside the row.
        painter->setClipRect(option.rect);
        painter->setPen(item.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
        const QRect area = option.rect.adjusted(2, 0, 0, 0);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, tab < 0 ? text : text.left(tab));
        if (tab >= 0)
            painter->drawText(area.adjusted(stop_, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text.mid(tab + 1));
        painter->restore();
    }

private:
    int stop_;
};

} // namespace

TListDialog::TListDialog(QWidget *parent, ContainerWithIterator<nstring> *lines, const std::string &text,
                         const std::string &title, unsigned style, const char *resource)
    : TMsgDialog(parent, text, title, style, resource), lines_(lines) {
    list_ = new ui::ListBox(this);
    // Sorting is the default; TMessageListDialog turns it off before the lines are added.
    list_->SetSorted(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the text after the tab is not scrolled to
    list_->setGeometry(ListLeft, ListTop, ListInitialWidth, ListInitialHeight);
    adoptControl(ListId, list_);
    detail_ = new TTextBox(this, DetailId, "", DetailLeft, DetailTop, ListInitialWidth, DetailInitialHeight, 0);
    detail_->setWordWrap(true);
    adoptControl(DetailId, detail_);
    // The lambda calls the virtual method when the notification comes, so a derived override is
    // reached although it is registered in this constructor.
    for (ui::Notify n : {ui::Notify::SelectionChanged, ui::Notify::DoubleClicked})
        respond(ListId, n, [this, n] { EvListNotify(n); });
}

void TListDialog::SetupWindow() {
    TMsgDialog::SetupWindow();
    // With an average character width of 6 the stop is 400 * 6 / 4 = 600 pixels, well beyond the
    // 290 pixels of the list, so the text after a tab stays out of sight.
    const int stop = TabStopUnits * fontMetrics().averageCharWidth() / 4;
    list_->setItemDelegate(new TabStopDelegate(list_, stop));
    list_->setFont(font());
    detail_->setFont(font());
    // What the window needs beside the list; ComputeSize adds it to the list's width and LayOut
    // takes it off the window's.
    horizontalOverhead_ = 2 * metrics_.frameHeight + 2 * margin_;
    FillLines();
    list_->setFocus();
    list_->SetSelIndex(0);
}

// Without a container the list box stays empty. TErrorListDialog passes none and overrides this
// method to read its pairs.
void TListDialog::FillLines() {
    list_->ClearList();
    if (!lines_)
        return;
    for (const nstring &line : *lines_)
        list_->AddString(QString::fromUtf8(line.Text()));
}

void TListDialog::EvListNotify(ui::Notify) {}

void TListDialog::SetOkCaption(const char *caption) {
    // The buttons are kept by identifier less one; an empty place means there is no OK button, and
    // the caption is dropped.
    if (QPushButton *ok = buttons_[ui::IdOk - 1])
        ok->setText(QString::fromUtf8(caption));
}

void TListDialog::ComputeSize() {
    TMsgDialog::ComputeSize();
    const QFontMetrics metrics(list_->font());
    // A font 16 pixels high with no leading gives 8 * 16 + 2 = 130 pixels.
    const int listHeight = ListLines * (metrics.height() + metrics.leading()) + 2;
    detail_->GetMetrics();
    const int detailHeight = 2 * (detail_->LineHeight() + detail_->ExternalLeading());
    list_->resize(ListWidth, listHeight);
    // Four pixels narrower than the list, which leaves two on each side once both are centred.
    detail_->resize(ListWidth - 4, detailHeight);
    windowRect_.setHeight(windowRect_.height() + listHeight + detailHeight);
    // Widens the window for the list but never makes it narrower than the text and buttons needed.
    windowRect_.setWidth(std::max(windowRect_.width(), ListWidth + horizontalOverhead_));
}

// The text, the list and the detail box one under the other, m apart, as one block in the
// middle of the space above the buttons.
void TListDialog::LayOut() {
    TMsgDialog::LayOut();
    if (fillWidth_) {
        // A window narrower than the overhead would give a negative width, hence the lower bound
        // of 0. Only the widths follow the window; the heights stay as ComputeSize set them.
        const int wide = std::max(width() - horizontalOverhead_, 0);
        list_->resize(wide, list_->height());
        detail_->resize(std::max(wide - 4, 0), detail_->height());
    }
    const int textHeight = text_->height();
    const int block = textHeight + margin_ + list_->height() + margin_ + detail_->height();
    // With the buttons at 300 and a block of 200 the text starts at 50. A block too high for the
    // space starts at 0 and runs on downwards.
    int y = std::max((ButtonRowTop() - block) / 2, 0);
    text_->move(text_->x(), y);
    y += textHeight + margin_;
    list_->move((width() - list_->width()) / 2, y);
    y += list_->height() + margin_;
    detail_->move((width() - detail_->width()) / 2, y);
}

void TListDialog::paintEvent(QPaintEvent *event) {
    TMsgDialog::paintEvent(event);
    QPainter dc(this);
    TDrawingRecord record;
    TDrawingTools tools(record);
    // The rectangle is read at each paint, so the frame follows the detail box when LayOut moves
    // it.
    record.SetRect(detail_->geometry());
    tools.Draw(dc, DrawKindFrames, DetailFrameInset);
}

// ---- error and query lists ----

TErrorListDialog::TErrorListDialog(QWidget *parent, StringPairList *pairs, const std::string &text,
                                   const std::string &title, unsigned style)
    : TListDialog(parent, nullptr, text, title, style), pairs_(pairs) {}

void TErrorListDialog::SetupWindow() {
    TListDialog::SetupWindow();
    SetOkCaption("&Save Valid");
    // Comes after the inherited setup has selected the first line, so the box starts blank
    // whatever that selection put into it.
    detail_->setText(QString());
}

void TErrorListDialog::FillLines() {
    list_->ClearList();
    if (!pairs_)
        return;
    // The pair "D1", "Bad date" becomes "D1\tBad date": the list shows "D1", and EvListNotify
    // finds the rest behind the tab.
    for (const StringPair &pair : *pairs_)
        list_->AddString(QString::fromUtf8(pair.First().Text()) + QLatin1Char('\t') + pair.Second().Text());
}

void TErrorListDialog::EvListNotify(ui::Notify notification) {
    if (notification != ui::Notify::SelectionChanged)
        return;
    // The cut applies to the whole line, so the first part and the tab use up some of the 100
    // characters left for the detail text.
    const QString line = list_->GetSelString().left(SelectedLineLength);
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    detail_->setText(tab < 0 ? QString() : line.mid(tab + 1));
}

TQueryListDialog::TQueryListDialog(QWidget *parent, StringPairList *pairs, const std::string &text,
                                   const std::string &title)
    : TErrorListDialog(parent, pairs, text, title, 0) {}

void TQueryListDialog::SetupWindow() {
    TErrorListDialog::SetupWindow();
    // Replaces the "&Save Valid" that the inherited setup has just set.
    SetOkCaption("&OK");
}

// ---- selection list ----

TSelectListDialog::TSelectListDialog(QWidget *parent, SelectListPair lists, const std::string &text,
                                     const std::string &title, unsigned style)
    : TListDialog(parent, lists.shown, text, title, style), chosen_(lists.chosen) {}

void TSelectListDialog::SetupWindow() {
    TListDialog::SetupWindow();
    SetOkCaption("&OK");
}

// With no line selected the result stays empty rather than holding an empty text.
void TSelectListDialog::CmOk() {
    const QString line = list_->GetSelIndex() >= 0 ? list_->GetSelString().left(SelectedLineLength) : QString();
    if (chosen_) {
        // The line was read from the list box before this, so emptying the container does no harm
        // when it is also the one shown.
        chosen_->Flush();
        if (list_->GetSelIndex() >= 0)
            chosen_->Add(nstring(line.toUtf8().constData()));
    }
    // Closes with OK even when nothing was selected; the caller sees that by the empty result
    // list.
    closeWindow(ui::IdOk);
}

// ---- message list ----

TMessageListDialog::TMessageListDialog(QWidget *parent, ContainerWithIterator<nstring> *lines,
                                       const std::string &text, const std::string &title, unsigned style)
    : TListDialog(parent, lines, text, title, style) {}

void TMessageListDialog::SetupWindow() {
    // These flags and the unsorted order are set before the inherited setup, which adds the lines:
    // sorting turned off afterwards would come too late to keep the caller's order.
    sizable_ = true;
    fillWidth_ = true;
    setSizeGripEnabled(true);
    list_->SetSorted(false);
    TListDialog::SetupWindow();
    SetOkCaption("&OK");
}

} // namespace orvessa
