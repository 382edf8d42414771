#pragma once
// TPictureControl: the static of the card dialogs that shows a picture (the holder's photo in
// the card editor, the company logo in the card defaults). It only paints: an attached image is
// drawn at its own size from the top-left corner, without one the window text shows. The owner
// keeps the attached image alive; CardPicture is the owner's half, the one way a picture file
// reaches the control.
#include "platform/image/image.h"

#include <QLabel>
#include <string>

namespace orvessa {

namespace ui {
class Dialog;
}

class TPictureControl : public QLabel {
    Q_OBJECT
public:
    // Takes the place of the dialog's control; its text is the resource's ("Picture").
    TPictureControl(ui::Dialog *parent, int controlId, void *ownerData = nullptr);
    ~TPictureControl() override;

    // Attaches the image (null detaches) and repaints; the text comes back on the next paint
    // once nothing is attached.
    void SetImage(const image::Image *picture);
    const image::Image *Image() const { return image_; }
    // The size a picture is scaled to: the control's window.
    QSize DisplaySize() const;
    void *OwnerData() const { return ownerData_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void *ownerData_;
    const image::Image *image_ = nullptr;
};

// The source and the shown image of one picture control. Load reads a file's header, allocates
// the source at the file's size and the shown image at the control's, loads, scales the source
// into the shown image, attaches it and frees the source. The shown image is freed when it is
// replaced, cleared, or the owner goes.
class CardPicture {
public:
    enum Kind { Bmp = 0, Pcx = 1 };
    // Load's answer for a kind other than BMP or PCX.
    static constexpr int UnknownKind = -1;

    explicit CardPicture(TPictureControl *control) : control_(control) {}
    ~CardPicture();
    CardPicture(const CardPicture &) = delete;
    CardPicture &operator=(const CardPicture &) = delete;

    // 0 when the picture is shown; else the failing call's code (the header's -4 not found,
    // -27 or -16 unreadable) and the control shows its text. An empty path changes nothing
    // and answers 0.
    int Load(const std::string &path, int kind);
    // Detaches and frees the shown image.
    void Clear();

    const image::Image &Shown() const { return shown_; }
    const image::Image &Source() const { return source_; }
    TPictureControl *Control() const { return control_; }

private:
    TPictureControl *control_;
    image::Image source_, shown_;
};

} // namespace orvessa
