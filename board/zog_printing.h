#pragma once
// Printing the picture in the grab application's window: the Print Scaling dialog (120), the
// picture as a packed DIB from the board, the destination on the page, and the Print Status
// dialog (130) that can cancel the job. Output goes through the window layer's printing, to a
// printer or a PDF file.
#include "board/zog_session.h"
#include "platform/ui/dialog.h"

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace orvessa::zog {

// The page in printer pixels and its resolution in pixels per inch.
struct PrintPage {
    int width = 0;
    int height = 0;
    int dpiX = 0;
    int dpiY = 0;
};

// Where the picture goes on the page: choice 0 one printer pixel per picture pixel at the top
// left; 1 the page's width with the picture's aspect on the paper, or its height when the picture
// is too tall, centred the other way; 2 the whole page.
ZogRect PrintDestination(const PrintPage &page, int pictureWidth, int pictureHeight, int choice);

// The picture of a packed DIB (40-byte header, bottom-up 24-bit rows of 4-byte multiples); a
// null image when the header does not describe such a picture within size bytes.
QImage DibToImage(const std::uint8_t *dib, std::size_t size);

// Prints a DIB on one page of the printer set up (the default printer when none was set up yet)
// with the session's scaling choice; 0, or -1 when there is no printer, the job failed or was
// cancelled.
int PrintDib(ZogSession &session, const std::vector<std::uint8_t> &dib, const std::string &document);

class PrintScalingDialog : public ui::Dialog {
public:
    explicit PrintScalingDialog(ZogSession &session);

protected:
    void setupWindow() override;
    void showEvent(QShowEvent *event) override;

private:
    ZogSession &session_;
    bool shown_ = false;
};

// Modeless while the job runs; any of its commands cancels the job.
class PrintStatusDialog : public ui::Dialog {
public:
    PrintStatusDialog(QWidget *owner, const std::string &document, const std::string &device,
                      const std::string &port);
    bool Aborted() const { return aborted_; }
    void ShowSending();

protected:
    void setupWindow() override;
    void cmOk() override { aborted_ = true; }
    void cmCancel() override { aborted_ = true; }

private:
    bool aborted_ = false;
};

} // namespace orvessa::zog
