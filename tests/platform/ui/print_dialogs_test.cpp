// The printing seam's dialogs and outputs: the print dialog, preview and font dialog answer
// from their test queues and never wait without an operator; a recorder keeps cells; a PDF job
// that is dropped leaves no file.
#include "platform/ui/print_dialogs.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_site.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvessa;

// With no answers queued, each call has to return by itself. The three dialogs report a cancel
// differently: a null output, Closed, and an empty optional.
TEST(PrintDialogs, WithoutOperatorOrAnswerEveryDialogIsCancelled) {
    EXPECT_EQ(ui::runPrintDialog(nullptr, {}), nullptr);
    bool painted = false;
    ui::PreviewRequest preview;
    preview.paint = [&](ui::PrintOutput &) { painted = true; };
    EXPECT_EQ(ui::runPrintPreview(nullptr, preview), ui::PreviewResult::Closed);
    // The preview gives up before calling the paint callback, so a caller's painting does not run
    // when nobody can look at it.
    EXPECT_FALSE(painted);
    EXPECT_EQ(ui::chooseFont(nullptr, "Font", {}), std::nullopt);
}

TEST(PrintDialogs, AnswersChooseTheOutput) {
    test::TempDir dir;
    // Declared outside the loop because the answer holds only a pointer to it, and the output made
    // from that answer draws into it.
    ui::TextRecorder recorder({1000, 1000, 100, 100, 210, 297});
    struct Case {
        const char *name;
        ui::PrintDialogAnswer answer;
        // Doubles as the expected outcome: null means no output at all, otherwise it is the text
        // that describe() must begin with.
        const char *describe; // nullptr: cancelled
    };
    ui::PrintDialogAnswer cancel;
    cancel.accept = false;
    ui::PrintDialogAnswer missing;
    // The answer is accepted but names an unknown printer, and the caller sees the same null
    // output as for a cancel.
    missing.target = ui::PrintTarget::toPrinter("No Such Printer 7");
    ui::PrintDialogAnswer pdf;
    pdf.target = ui::PrintTarget::toPdf((dir / "a.pdf").string());
    pdf.fromPage = 2;
    pdf.toPage = 3;
    ui::PrintDialogAnswer record;
    record.recorder = &recorder;
    const Case cases[] = {
        {"cancel", cancel, nullptr},
        {"printer that does not exist", missing, nullptr},
        {"PDF file", pdf, "PDF file"},
        {"recorder", record, "text recorder"},
    };
    for (const Case &c : cases) {
        // One answer is queued and used up per case. The count of zero after the loop shows that
        // cancelled and failing answers leave the queue too, so none can leak into a later dialog.
        ui::queuePrintDialogAnswer(c.answer);
        ui::PrintDialogRequest request;
        request.documentName = "Doc";
        auto output = ui::runPrintDialog(nullptr, request);
        if (!c.describe) {
            EXPECT_EQ(output, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(output, nullptr) << c.name;
        // rfind with start 0 can match only at the beginning, which makes this a prefix test;
        // describe() may add more, such as a path.
        EXPECT_EQ(output->describe().rfind(c.describe, 0), 0u) << c.name << ": " << output->describe();
        EXPECT_EQ(output->fromPage, c.answer.fromPage) << c.name;
        EXPECT_EQ(output->toPage, c.answer.toPage) << c.name;
        EXPECT_EQ(output->documentName, "Doc") << c.name;
    }
    EXPECT_EQ(ui::pendingPrintDialogAnswers(), 0u);
}

// Cells from device pixels; what falls below the page is cut off as paper cuts it.
TEST(PrintDialogs, RecorderKeepsCellsOfTheSelectedFont) {
    ui::TextRecorder recorder({400, 100, 100, 100, 210, 297});
    recorder.setFixedCell({20, 10, 15});
    auto output = ui::outputToRecorder(recorder);
    output->documentName = "Cells";
    ui::PageDevice &dc = output->device();
    EXPECT_EQ(dc.selectFont(QFont("Courier New")).lineHeight, 20);
    ASSERT_TRUE(output->newSheet());
    dc.drawText(0, 20, "first");
    // "first" fills columns 0 to 4 and x = 50 is column 5, so the two texts join as "firston" with
    // no gap.
    dc.drawText(50, 20, "on");
    dc.drawText(50, 80, "last line");
    // A 20 pixel line starting at 90 would end at 110, past the page height of 100, so it is
    // missing from the expected lines. The one at 80 ends exactly at 100 and stays.
    dc.drawText(0, 90, "below the page");
    dc.drawRule(40, 10, 400);
    ASSERT_TRUE(output->newSheet());
    dc.drawText(100, 0, "page two");
    ASSERT_TRUE(output->finish());
    EXPECT_TRUE(recorder.finished());
    EXPECT_EQ(recorder.documentName(), "Cells");
    EXPECT_EQ(recorder.pages(), 2);
    EXPECT_EQ(recorder.pageLines(1), (std::vector<std::string>{"", "firston", "", "", "     last line"}));
    EXPECT_EQ(recorder.pageLines(2), (std::vector<std::string>{"          page two"}));
    ASSERT_EQ(recorder.rules().size(), 1u);
    EXPECT_EQ(recorder.rules()[0].line, 2);
    EXPECT_EQ(recorder.rules()[0].fromColumn, 1);
    EXPECT_EQ(recorder.rules()[0].toColumn, 40);
}

TEST(PrintDialogs, DroppedPdfJobLeavesNoFile) {
    test::TempDir dir;
    const auto pdf = dir / "dropped.pdf";
    auto output = ui::openPrintOutput(ui::PrintTarget::toPdf(pdf.string()), QSizeF(215.9, 279.4));
    ASSERT_NE(output, nullptr);
    const ui::PageGeometry g = output->device().geometry();
    // The geometry holds whole millimetres, rounded to the nearest: 215.9 becomes 216 and 279.4
    // becomes 279.
    EXPECT_EQ(g.paperWidthMm, 216);
    EXPECT_EQ(g.paperHeightMm, 279);
    output->device().selectFont(QFont("Courier New"));
    ASSERT_TRUE(output->newSheet());
    output->device().drawText(0, 0, "half a report");
    // Aborting after a sheet has been started and drawn on is the case that matters, since output
    // is already under way by then.
    output->abort();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The preview paints through the caller; its Print button closes it and tells the caller.
TEST(PrintDialogs, PreviewShowsTheCallersPagesAndHandsPrintBack) {
    struct Case {
        const char *name;
        bool printEnabled;
        ui::PreviewResult result;
    };
    const Case cases[] = {{"print allowed", true, ui::PreviewResult::PrintAsked},
                          {"print not allowed", false, ui::PreviewResult::Closed}};
    for (const Case &c : cases) {
        int prepared = 0, pagesSeen = 0;
        ui::PreviewRequest request;
        request.title = "Three pages";
        request.printEnabled = c.printEnabled;
        // Returns true for the first call only. A second preparation would be refused and would
        // also push the count past the 1 expected below.
        request.prepare = [&](ui::PrintOutput &) { return ++prepared == 1; };
        request.paint = [](ui::PrintOutput &output) {
            for (int page = 1; page <= 3; ++page) {
                // Each page needs its own newSheet, the first included, so three calls give the
                // three pages counted by the driver.
                output.newSheet();
                output.device().drawText(100, 100, "page " + std::to_string(page));
            }
        };
        // The driver acts as the operator while runPrintPreview is running, which is why pagesSeen
        // can be read once that call returns.
        ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
            pagesSeen = ui::previewPageCount(preview);
            // Triggered in both cases; only printEnabled decides whether the result is PrintAsked
            // or Closed.
            ui::previewPrintAction(preview)->trigger();
        });
        EXPECT_EQ(ui::runPrintPreview(nullptr, request), c.result) << c.name;
        EXPECT_EQ(prepared, 1) << c.name;
        EXPECT_EQ(pagesSeen, 3) << c.name;
    }
}

TEST(PrintDialogs, FontDialogAnswers) {
    // Answers come back in the order queued: this font first, then the cancel. Sizes are in tenths
    // of a point, so 95 is 9.5 points.
    ui::queueFontDialogAnswer(ui::FontChoice{"Liberation Mono", 95, true, false});
    ui::queueFontDialogAnswer(std::nullopt);
    const auto chosen = ui::chooseFont(nullptr, "Font", {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->face, "Liberation Mono");
    EXPECT_EQ(chosen->pointSizeTenths, 95);
    EXPECT_TRUE(chosen->bold);
    EXPECT_FALSE(ui::chooseFont(nullptr, "Font", {}));
}
