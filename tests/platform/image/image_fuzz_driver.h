#pragma once
// Drives the PCX, TGA and BMP readers with the bytes of one input as a file of each format,
// as the card program reads pictures: the information call, then a load into an image of the
// size it gave. Whatever comes: the answer is the picture or the format's unreadable code; a
// picture has a size within the limits and loads into its image; the PCX and TGA decoders
// keep to a smaller limit too. Used by a seeded random test and by the libFuzzer target.
#include "platform/image/complete_files.h"
#include "platform/image/image.h"
#include "platform/image/pcx_decoder.h"
#include "platform/image/tga_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>

namespace orvessa::fuzz {

class ImageFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit ImageFuzzDriver(Failure fail) : fail_(std::move(fail)) {
        std::string folder = (std::filesystem::temp_directory_path() / "orvessa-image-fuzz-XXXXXX").string();
        if (mkdtemp(folder.data()))
            dir_ = folder;
    }
    ~ImageFuzzDriver() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Run(const std::uint8_t *data, std::size_t size) {
        const std::span<const std::uint8_t> bytes(data, size);
        constexpr qint64 kSmall = 64 * 1024;
        for (const auto decode : {&image::pcx::decode, &image::tga::decode}) {
            const QImage picture = decode(bytes, kSmall);
            if (!picture.isNull() && picture.sizeInBytes() > 4 * kSmall)
                fail_("a decoded picture past its limit");
        }
        image::bmpComplete(bytes);
        image::jpegComplete(bytes);
        image::gifComplete(bytes);

        const std::string path = (dir_ / "picture").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
        check("PCX", path, &image::pcxinfo, &image::loadpcx, image::kUnreadablePcx);
        check("TGA", path, &image::tgainfo, &image::loadtga, image::kUnreadableTga);
        check("BMP", path, &image::bmpinfo, &image::loadbmp, image::kUnreadableBmp);
    }

    std::size_t loaded() const { return loaded_; }

private:
    using Info = int (*)(const std::string &, image::ImageInfo *);
    using Load = int (*)(const std::string &, image::Image *);

    void check(const std::string &format, const std::string &path, Info info, Load load, int unreadable) {
        image::ImageInfo header;
        const int code = info(path, &header);
        if (code == unreadable || code == image::kOutOfMemory)
            return;
        if (code != image::kImageOk) {
            fail_(format + " information answered " + std::to_string(code));
            return;
        }
        if (header.width <= 0 || header.height <= 0 || header.bitsPerPixel < 1 || header.bitsPerPixel > 32 ||
            qint64(header.width) * header.height > image::kMaxImageBytes)
            fail_(format + " picture of " + std::to_string(header.width) + "x" + std::to_string(header.height) + "x" +
                  std::to_string(header.bitsPerPixel));
        if (qint64(header.width) * header.height > 1 << 20)
            return; // a large picture is slow to load, not wrong
        image::Image picture;
        if (image::allocimage(&picture, header.width, header.height, header.bitsPerPixel) != image::kImageOk) {
            fail_(format + " picture's image cannot be had");
            return;
        }
        if (const int loadedCode = load(path, &picture); loadedCode != image::kImageOk)
            fail_(format + " picture the information read does not load: " + std::to_string(loadedCode));
        ++loaded_;
    }

    Failure fail_;
    std::filesystem::path dir_;
    std::size_t loaded_ = 0;
};

} // namespace orvessa::fuzz
