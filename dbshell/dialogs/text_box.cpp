#include "dbshell/dialogs/text_box.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace orvessa {

TTextBox::TTextBox(QWidget *parent, int id, const std::string &text, int x, int y, int, int, int textLimit)
    : QLabel(QString::fromStdString(text), parent), id_(id), textLimit_(textLimit) {
    move(x, y); // the size comes from FitToText
}

TTextBox::TTextBox(QWidget *parent, int id, int textLimit) : QLabel(parent), id_(id), textLimit_(textLimit) {}

void TTextBox::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        font_ = font();
}

// Without line feeds, a text narrower than the maximum width is one line, a wider one as
// many lines as the maximum width goes into it, the last part counting whole. A maximum
// width not yet set leaves one line.
unsigned TTextBox::CountLines(const std::string &text, int textWidth, int maximumWidth) {
    lineBreaks_ = static_cast<unsigned>(std::count(text.begin(), text.end(), '\n'));
    if (lineBreaks_ > 0)
        return lineBreaks_ + 1;
    if (maximumWidth <= 0 || textWidth < maximumWidth)
        return 1;
    return static_cast<unsigned>((textWidth + maximumWidth - 1) / maximumWidth);
}

int TTextBox::TextWidth(const QWidget *window, const std::string &text, const std::optional<QFont> &font) {
    const QFont measured = font ? *font : (window ? window->font() : QFont());
    return QFontMetrics(measured).horizontalAdvance(QString::fromStdString(text));
}

void TTextBox::GetMetrics() {
    const QFontMetrics metrics(font_ ? *font_ : font());
    lineHeight_ = metrics.height();
    externalLeading_ = metrics.leading();
}

void TTextBox::FitToText() {
    GetMetrics();
    const std::string shown = text().left(MeasuredLength).toStdString();
    textWidth_ = TextWidth(this, shown, font_);
    lineCount_ = CountLines(shown, textWidth_, maximumWidth_);
    if (lineBreaks_ > 0) {
        int widest = 0;
        std::size_t start = 0;
        while (start <= shown.size()) {
            const std::size_t end = std::min(shown.find('\n', start), shown.size());
            widest = std::max(widest, TextWidth(this, shown.substr(start, end - start), font_));
            start = end + 1;
        }
        attrWidth_ = widest + 2;
    } else {
        attrWidth_ = lineCount_ <= 1 ? textWidth_ + 2 : maximumWidth_;
    }
    // Words wrap whole, so lines end short of the width and the box draws its whole text, not
    // just the measured part: count the lines it will draw, so that none is cut off.
    if (wordWrap()) {
        const QRect wrapped = QFontMetrics(font_ ? *font_ : font())
                                  .boundingRect(QRect(0, 0, attrWidth_, 1 << 20), Qt::TextWordWrap, text());
        const int spacing = std::max(1, lineHeight_ + externalLeading_);
        lineCount_ = std::max(lineCount_, static_cast<unsigned>((wrapped.height() + spacing - 1) / spacing));
    }
    attrHeight_ = (lineHeight_ + externalLeading_) * static_cast<int>(lineCount_) + 2;
}

} // namespace orvessa
