// The frame's geometry per operator, kept in the operator's options.
#include "client/shell/zandrel_window.h"

#include "client/shell/zandrel_frame.h"
#include "common/names.h"
#include "custlib/general_options.h"

namespace orvessa {

namespace {

constexpr int Defaults[4] = {10, 100, 638, 326}; // X, Y, W, H

int read(const TGeneralOptions *options, int index) {
    // -1 counts as no stored value, so each of the four numbers falls back to its default
    // separately.
    const int v = options ? options->GetDWord(IniVocabulary[IV_X + index]) : -1;
    return v == -1 ? Defaults[index] : v;
}

} // namespace

// Height comes before width here, but after it in WriteFrameGeometry; all are ints, so a swapped
// call still compiles.
void ReadFrameGeometry(int &x, int &y, int &h, int &w) {
    const TGeneralOptions *options = ProgramOptions();
    x = read(options, 0);
    y = read(options, 1);
    w = read(options, 2);
    h = read(options, 3);
}

void WriteFrameGeometry(int x, int y, int w, int h) {
    TGeneralOptions *options = ProgramOptions();
    if (!options)
        return;
    // A height out of range on either side becomes the lowest one; too tall a frame is not held to
    // the highest.
    if (h < ZandrelFrame::LowestStoredHeight || h > ZandrelFrame::HighestStoredHeight)
        h = ZandrelFrame::LowestStoredHeight;
    const int values[4] = {x, y, w, h};
    for (int i = 0; i < 4; ++i)
        options->SetDWord(IniVocabulary[IV_X + i], static_cast<std::uint32_t>(values[i]));
}

// CmLogoff calls this before it clears the operator in the options, so that the geometry is stored
// for the one leaving.
void ZandrelWindow::WriteCurrentGeometry() {
    if (const ZandrelFrame *frame = Frame()) {
        const QRect r = frame->OuterRect();
        WriteFrameGeometry(r.x(), r.y(), r.width(), r.height());
    }
}

// Without options this restores the defaults.
void ZandrelWindow::RestoreOperatorGeometry() {
    int x = 0, y = 0, h = 0, w = 0;
    ReadFrameGeometry(x, y, h, w);
    ZandrelFrame *frame = Frame();
    if (frame && frame->OuterRect() != QRect(x, y, w, h))
        frame->SetOuterRect(QRect(x, y, w, h));
}

} // namespace orvessa
