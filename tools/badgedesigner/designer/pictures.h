#pragma once
// The pictures of a capture: read from the capture source (no scanner or camera is driven; a
// file, or a drawn portrait, stands for what they would give), fitted to the template's photo
// and stored as a PCX file in the picture folder under a fresh name, which goes into the badge
// row's PhotoFile (12 characters).
#include <QImage>
#include <QSize>
#include <optional>
#include <string>

namespace badgedesigner {

// Pictures larger than this (decoded) are not read, so a hostile file cannot exhaust memory.
inline constexpr int kLargestSourceMegabytes = 256;
// A picture file name: 8 characters, ".PCX".
inline constexpr std::size_t kPictureNameLength = 12;

// The picture in a file (a capture source, a stored picture): any format Qt reads, PCX through
// the image library. nullopt, and why, when the file is missing or not a picture.
std::optional<QImage> loadPicture(const std::string &hostPath, std::string *why);

// A portrait drawn at that size, for a site without a capture source.
QImage testPortrait(QSize size);

// The picture scaled to cover size and cut to it around its centre (its proportions kept).
QImage fitPicture(const QImage &picture, QSize size);

// Writes the picture as a PCX file in folder (a host path; made when missing) under a name no
// file there has yet; the bare name, or nullopt and why.
std::optional<std::string> storePicture(const QImage &picture, const std::string &folder, std::string *why);

} // namespace badgedesigner
