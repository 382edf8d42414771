/*
 * Paints list lines and small captions in a fixed small font. In the list box a delegate passes
 * each line's row, selection and focus to ODADrawEntire, which writes the text with the stored
 * colours and tab stops and puts the focus frame on top. The static control does its own painting
 * through a method of the same name, and its measuring and drawing share one caption text, so the
 * size hint fits what is shown.
 */
#include "custlib/colored_list_box.h"

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_layout.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>

namespace orvessa {

namespace {

// The platform's inverting dotted focus frame.
void invertingFocusFrame(QPainter &dc, const QRect &r) {
    dc.save();
    // XOR with white inverts what lies beneath, so the frame shows on light and dark lines alike,
    // and drawing it twice restores the pixels. The save and restore keep this mode from reaching
    // later drawing.
    dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    dc.setPen(QPen(Qt::white, 1, Qt::DotLine));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(r.adjusted(0, 0, -1, -1));
    dc.restore();
}

class ColoredLineDelegate : public QStyledItemDelegate {
public:
    explicit ColoredLineDelegate(TColoredListBox *box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const bool selected = box_->selectionModel()->isSelected(index);
        const bool focused = box_->hasFocus() && box_->currentIndex() == index;
        painter->save();
        box_->ODADrawEntire(*painter, option.rect, index.row(), selected, focused);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        // Measured with the box's own small font, the one WriteLine draws with, plus two pixels.
        return {option.rect.width(), QFontMetrics(box_->SmallFont()).height() + 2};
    }

private:
    TColoredListBox *box_;
};

} // namespace

QFont KitSmallFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels does not grow with the screen's resolution, unlike one in points.
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

// ---- TColoredListBox ----

TColoredListBox::TColoredListBox(ui::Dialog *parent, int resourceId) : ui::ListBox(parent, resourceId) { Init(); }

TColoredListBox::TColoredListBox(QWidget *parent, int id, int x, int y, int width, int height) : ui::ListBox(parent) {
    setProperty(ui::ControlIdProperty, id);
    setGeometry(x, y, width, height);
    Init();
}

// One selection, the lines in the order added, a border and both scroll bars.
void TColoredListBox::Init() {
    SetSorted(false);
    setSelectionMode(SingleSelection);
    setFrameShape(QFrame::StyledPanel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The colours are copied once from the application's palette; a later palette change does not
    // alter them by itself.
    const QPalette system = QApplication::palette();
    backgroundColour_ = system.color(QPalette::Base);
    textColour_ = system.color(QPalette::Text);
    selectionBackgroundColour_ = system.color(QPalette::Highlight);
    selectionTextColour_ = system.color(QPalette::HighlightedText);
    tabStops_.clear();
    font_ = KitSmallFont();
    setFont(font_);
    setItemDelegate(new ColoredLineDelegate(this));
}

bool TColoredListBox::SetTabStops(std::span<const int> positions) {
    // Replaces the earlier stops; an empty list leaves none. No repaint is asked for here, so
    // lines already on screen keep their layout until they are next painted.
    tabStops_.assign(positions.begin(), positions.end());
    return true;
}

// The rectangle filled with the background and the text over it, laid out at the tab stops
// when there are any. An empty line is a blank, so its background is still filled.
void TColoredListBox::WriteLine(QPainter &dc, const QRect &item, int row, const QColor &text,
                                const QColor &background) const {
    QString line = GetString(row);
    if (line.isEmpty())
        line = QStringLiteral(" ");
    dc.setFont(font_);
    dc.fillRect(item, background);
    dc.setPen(text);
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    // A single stop is a distance that repeats, several are positions from the left edge of the
    // text: 50 alone gives stops at 50, 100 and 150, while 50 and 120 give just those two to the
    // list.
    if (tabStops_.size() == 1) {
        option.setTabStopDistance(tabStops_.front());
    } else if (!tabStops_.empty()) {
        QList<QTextOption::Tab> tabs;
        for (int position : tabStops_)
            tabs.append(QTextOption::Tab(position, QTextOption::LeftTab));
        option.setTabs(tabs);
    }
    dc.drawText(QRectF(item), line, option);
}

void TColoredListBox::ODADrawEntire(QPainter &dc, const QRect &item, int row, bool selected, bool focused) const {
    WriteLine(dc, item, row, textColour_, backgroundColour_);
    // The selected colours are written over the normal line and fill the same rectangle, so
    // nothing of it shows through. The focus frame must come last, or this fill would cover it.
    if (selected)
        ODASelect(dc, item, row, true);
    if (focused)
        ODAFocus(dc, item);
}

void TColoredListBox::ODASelect(QPainter &dc, const QRect &item, int row, bool selected) const {
    if (selected)
        WriteLine(dc, item, row, selectionTextColour_, selectionBackgroundColour_);
    else
        WriteLine(dc, item, row, textColour_, backgroundColour_);
}

void TColoredListBox::ODAFocus(QPainter &dc, const QRect &item) const { invertingFocusFrame(dc, item); }

// ---- TSmallStatic ----

TSmallStatic::TSmallStatic(ui::Dialog *parent, int resourceId, int textLimit) : textLimit_(textLimit) {
    // The text is taken over before adoptControl puts this control in the old one's place. When
    // the old control is not a QLabel the caption stays empty.
    if (auto *old = qobject_cast<QLabel *>(parent->control(resourceId)))
        setText(old->text());
    parent->adoptControl(resourceId, this);
    Init();
}

TSmallStatic::TSmallStatic(QWidget *parent, int id, const QString &caption, int x, int y, int width, int height,
                           int textLimit)
    : QLabel(caption, parent), textLimit_(textLimit) {
    setProperty(ui::ControlIdProperty, id);
    setGeometry(x, y, width, height);
    Init();
}

void TSmallStatic::Init() { setFont(KitSmallFont()); }

QString TSmallStatic::Caption() const {
    // A caption longer than CaptionLength is cut, and an empty one becomes a blank, so sizeHint
    // still gives the width of one character plus 2.
    const QString caption = text().left(CaptionLength);
    return caption.isEmpty() ? QStringLiteral(" ") : caption;
}

QSize TSmallStatic::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(Caption()) + 2, metrics.height()};
}

void TSmallStatic::ODADrawEntire(QPainter &dc, const QRect &item) const {
    dc.setFont(font());
    dc.fillRect(item, palette().color(backgroundRole()));
    dc.setPen(palette().color(foregroundRole()));
    dc.drawText(item, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Caption());
}

// Draws the text without filling the background first, so it goes over whatever is already there.
void TSmallStatic::ODASelect(QPainter &dc, const QRect &item) const {
    dc.setFont(font());
    dc.setPen(palette().color(foregroundRole()));
    dc.drawText(item, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Caption());
}

void TSmallStatic::ODAFocus(QPainter &dc, const QRect &item) const { invertingFocusFrame(dc, item); }

// Takes the place of QLabel's own painting, so the label's alignment and rich text settings have
// no effect: the text is drawn as one plain line at the top left.
void TSmallStatic::paintEvent(QPaintEvent *) {
    QPainter dc(this);
    ODADrawEntire(dc, rect());
}

} // namespace orvessa
