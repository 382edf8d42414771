// The self-sizing text: measured in its own font, one line as wide as the text, a long line
// wrapped at the maximum width, line feeds as many lines as they make.
#include "dbshell/dialogs/text_box.h"

#include <QFontMetrics>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

struct Fitted {
    int width, height;
    unsigned lines;
};

// The text and the maximum must be set before FitToText, which works from both; the size and line
// count are read only after it.
Fitted fit(TTextBox &box, const QString &text, int maximumWidth) {
    box.setText(text);
    box.SetMaximumWidth(maximumWidth);
    box.FitToText();
    return {box.AttrWidth(), box.AttrHeight(), box.LineCount()};
}

} // namespace

TEST(TextBox, FitsItsTextInItsOwnFont) {
    QWidget parent;
    TTextBox box(&parent, 110, "", 5, 5, 0, 0, 255);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    // Set before measuring, so that the box and the expected values below use the same font.
    box.setFont(font);
    const QFontMetrics m(font);
    const int lineHeight = m.height() + m.leading();
    const QString word = QStringLiteral("Renaming APM...");
    const int wordWidth = m.horizontalAdvance(word);
    // Each copy ends in a space, and the last one counts towards the measured width too.
    const QString line = QString(word + ' ').repeated(3);
    const int lineWidth = m.horizontalAdvance(line);

    struct Case {
        const char *name;
        QString text;
        int maximumWidth;
        Fitted expected;
    };
    // A text that fits gets its width plus 2. At 1.5 times the maximum, say 300 over 200, it takes
    // two lines and the box is exactly 200 wide. With line feeds the widest line sets the width,
    // even past a maximum of 10, and a maximum of 0 sets no limit.
    const Case cases[] = {
        {"narrower than the maximum", word, wordWidth * 4, {wordWidth + 2, lineHeight + 2, 1}},
        {"1.5 times the maximum, no breaks", line, lineWidth * 2 / 3, {lineWidth * 2 / 3, lineHeight * 2 + 2, 2}},
        {"exactly the maximum", line, lineWidth, {lineWidth + 2, lineHeight + 2, 1}},
        {"two line feeds", word + "\n" + word + word + "\nx", 10,
         {m.horizontalAdvance(word + word) + 2, lineHeight * 3 + 2, 3}},
        {"no maximum yet", word, 0, {wordWidth + 2, lineHeight + 2, 1}},
    };
    for (const Case &c : cases) {
        const Fitted got = fit(box, c.text, c.maximumWidth);
        EXPECT_EQ(got.lines, c.expected.lines) << c.name;
        EXPECT_EQ(got.width, c.expected.width) << c.name;
        EXPECT_EQ(got.height, c.expected.height) << c.name;
    }
}

TEST(TextBox, MeasuresOnlyTheFirst254Characters) {
    QWidget parent;
    TTextBox box(&parent, 110, 300);
    // 46 characters more than are measured, so the box comes out narrower than the whole text.
    const QString text(300, QChar('W'));
    box.setText(text);
    box.FitToText();
    EXPECT_EQ(box.AttrWidth(), TTextBox::TextWidth(&box, std::string(254, 'W'), std::nullopt) + 2);
}

TEST(TextBox, CountLinesRoundsAPartLineUp) {
    QWidget parent;
    TTextBox box(&parent, 110, 255);
    EXPECT_EQ(box.CountLines("abc", 99, 100), 1u);
    EXPECT_EQ(box.CountLines("abc", 100, 100), 1u);
    EXPECT_EQ(box.CountLines("abc", 101, 100), 2u);
    EXPECT_EQ(box.CountLines("abc", 300, 100), 3u);
    // Two line feeds give three lines, counting the empty one after the last feed. LineBreaks()
    // then reports the feeds found by this latest count, so it has to be asked after it.
    EXPECT_EQ(box.CountLines("a\nb\n", 10, 100), 3u);
    EXPECT_EQ(box.LineBreaks(), 2u);
}
