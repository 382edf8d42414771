#pragma once
// TTextBox: a static text that sizes itself to its text. FitToText measures the text in the
// box's font and sets the width and height the owner then gives the window: one line as wide
// as the text, a text without line breaks wrapped at the maximum width, a text with line feeds
// as wide as its widest line.
#include <QLabel>
#include <QFont>
#include <optional>
#include <string>

namespace orvessa {

class TTextBox : public QLabel {
    Q_OBJECT
public:
    // The most of the text that is measured.
    static constexpr int MeasuredLength = 254;

    TTextBox(QWidget *parent, int id, const std::string &text, int x, int y, int w, int h, int textLimit);
    // Over a control of a dialog resource.
    TTextBox(QWidget *parent, int id, int textLimit);

    // Line count of a text that is textWidth pixels wide; remembers the line feeds found.
    virtual unsigned CountLines(const std::string &text, int textWidth, int maximumWidth);
    virtual void FitToText();
    virtual void GetMetrics();
    // The pixel width of the text in the font (the window's own without one).
    static int TextWidth(const QWidget *window, const std::string &text, const std::optional<QFont> &font);

    int Id() const { return id_; }
    int TextLimit() const { return textLimit_; }
    void SetMaximumWidth(int width) { maximumWidth_ = width; }
    int AttrWidth() const { return attrWidth_; }
    int AttrHeight() const { return attrHeight_; }
    unsigned LineCount() const { return lineCount_; }
    unsigned LineBreaks() const { return lineBreaks_; }
    int LineHeight() const { return lineHeight_; }
    int ExternalLeading() const { return externalLeading_; }

protected:
    // A new font is the one measured with from then on.
    void changeEvent(QEvent *event) override;

private:
    int id_;
    int textLimit_;
    unsigned lineCount_ = 0;
    unsigned lineBreaks_ = 0;
    int textWidth_ = 0;
    int lineHeight_ = 0;
    int externalLeading_ = 0;
    int maximumWidth_ = 0;
    std::optional<QFont> font_;
    int attrWidth_ = 0;
    int attrHeight_ = 0;
};

} // namespace orvessa
