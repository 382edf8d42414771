#pragma once
// What a PDF file holds, as poppler's command-line tools (pdfinfo, pdftotext) read it: printed
// pages are checked as a person opening the file would see them.
#include <filesystem>
#include <string>
#include <vector>

namespace orvessa::test {

// The text of every page (pdftotext, layout kept); empty when the file cannot be read.
std::string pdfText(const std::filesystem::path &pdf);
// The number of pages; -1 when the file cannot be read.
int pdfPages(const std::filesystem::path &pdf);
// The number of pictures on all pages (pdfimages); -1 when the file cannot be read.
int pdfImages(const std::filesystem::path &pdf);
// The first page's width and height in millimetres; {-1, -1} when the file cannot be read.
struct PageSizeMm {
    double width = -1, height = -1;
};
PageSizeMm pdfPageSize(const std::filesystem::path &pdf);

// Each picture on the pages as pdfimages lists it: its size in pixels and its resolution as
// placed on the page (pixels per inch); empty when the file cannot be read.
struct PdfPicture {
    int width = 0, height = 0;
    double xPpi = 0, yPpi = 0;
};
std::vector<PdfPicture> pdfPictures(const std::filesystem::path &pdf);
// Writes every picture as a PNG file named prefix-NNN.png (pdfimages -png); false when it cannot.
bool pdfExtractPictures(const std::filesystem::path &pdf, const std::filesystem::path &prefix);

} // namespace orvessa::test
