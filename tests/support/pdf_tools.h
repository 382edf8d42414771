#pragma once
// What a PDF file holds, as poppler's command-line tools (pdfinfo, pdftotext) read it: printed
// pages are checked as a person opening the file would see them.
#include <filesystem>
#include <string>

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

} // namespace orvessa::test
