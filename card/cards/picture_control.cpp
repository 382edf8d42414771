#include "card/cards/picture_control.h"

#include "platform/ui/dialog.h"

#include <QPainter>

namespace orvessa {

namespace {

QString resourceText(const ui::Dialog *dialog, int controlId) {
    if (const ui::DialogResource *resource = ui::findDialogResource(dialog->resourceId()))
        for (const ui::ControlDef &control : resource->controls)
            if (control.id == controlId)
                return QString::fromStdString(control.text);
    return {};
}

} // namespace

TPictureControl::TPictureControl(ui::Dialog *parent, int controlId, void *ownerData) : ownerData_(ownerData) {
    setText(resourceText(parent, controlId));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    parent->adoptControl(controlId, this);
}

TPictureControl::~TPictureControl() = default;

QSize TPictureControl::DisplaySize() const {
    // A dialog's picture area has a fixed size, which holds before the dialog is laid out.
    if (minimumSize() == maximumSize() && !minimumSize().isEmpty())
        return minimumSize();
    return size();
}

void TPictureControl::SetImage(const image::Image *picture) {
    image_ = picture;
    update();
}

void TPictureControl::paintEvent(QPaintEvent *event) {
    if (!image_ || !image_->isAllocated()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter dc(this);
    // The image's own colours for every paint: an indexed picture is drawn in its palette.
    image::Palette palette;
    image::victowinpal(*image_, &palette);
    image::viewimage(dc, palette, 0, 0, *image_);
}

CardPicture::~CardPicture() {
    // The control may outlive the images only without them.
    if (control_ && control_->Image() == &shown_)
        control_->SetImage(nullptr);
    image::freeimage(&source_);
    image::freeimage(&shown_);
}

void CardPicture::Clear() {
    if (control_ && control_->Image() == &shown_)
        control_->SetImage(nullptr);
    image::freeimage(&shown_);
}

int CardPicture::Load(const std::string &path, int kind) {
    if (path.empty())
        return image::kImageOk;
    if (kind != Bmp && kind != Pcx)
        return UnknownKind;
    image::ImageInfo info;
    int result = kind == Bmp ? image::bmpinfo(path, &info) : image::pcxinfo(path, &info);
    if (result == image::kImageOk)
        result = image::allocimage(&source_, info.width, info.height, info.bitsPerPixel);
    if (result == image::kImageOk)
        result = kind == Bmp ? image::loadbmp(path, &source_) : image::loadpcx(path, &source_);
    // The old picture goes in every case: a file that cannot be shown leaves the text, not the
    // previous picture or a blank buffer.
    Clear();
    if (result == image::kImageOk && control_)
        result = image::allocimage(&shown_, control_->DisplaySize().width(), control_->DisplaySize().height(),
                                   info.bitsPerPixel);
    if (result == image::kImageOk)
        result = image::resize(source_, &shown_);
    if (result == image::kImageOk && control_)
        control_->SetImage(&shown_);
    else
        image::freeimage(&shown_);
    image::freeimage(&source_);
    return result;
}

} // namespace orvessa
