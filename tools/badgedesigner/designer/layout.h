#pragma once
// The badge layout file that "[OPEN path]" names: the site's badge templates. A text file of
// sections, one per template; every measure is in tenths of a millimetre on the card,
// 85.6 x 54 mm (856 x 540), top left (0, 0):
//
//   ; comment
//   [Template 0]
//   Name=sample
//   Photo=40,70,250,320                    x, y, width, height
//   Text=Name,320,90,500,70                field, x, y, width, height (the text's height)
//
// Text fields are Name, CardNumber and Field1 to Field8 of the badge row. A template has one
// name, one photo and up to kMostTextItems texts; template 0 must be there, as it stands in for
// any template the layout lacks. The photo is captured at one pixel per tenth of a millimetre,
// so its size in pixels is its width and height here.
#include <QRect>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace badgedesigner {

inline constexpr int kCardWidth = 856;  // 85.6 mm
inline constexpr int kCardHeight = 540; // 54 mm
inline constexpr int kTemplateSlots = 64;
inline constexpr std::size_t kMostTextItems = 16;
inline constexpr std::size_t kLongestTemplateName = 40;
inline constexpr qint64 kLargestLayoutFile = 64 * 1024;

// The badge row's text fields, in the row's order.
enum class BadgeField { Name, CardNumber, Field1, Field2, Field3, Field4, Field5, Field6, Field7, Field8 };
inline constexpr int kBadgeFieldCount = 10;
const char *badgeFieldName(BadgeField field);

struct TextItem {
    BadgeField field = BadgeField::Name;
    QRect box;
};

struct BadgeTemplate {
    int number = 0;
    std::string name;
    QRect photo;
    std::vector<TextItem> texts;
};

class BadgeLayout {
public:
    // The layout of a file's text; nullopt, and why (with its line number), when the text is
    // not a whole, valid layout.
    static std::optional<BadgeLayout> parse(std::string_view text, std::string *why);
    // The layout a new file gets: template 0 "sample".
    static BadgeLayout sample();

    // The file text of the layout.
    std::string text() const;
    // The template of that number, or template 0 when the layout has none of it.
    const BadgeTemplate &templateFor(int number) const;
    // In number order.
    const std::vector<BadgeTemplate> &templates() const { return templates_; }

private:
    std::vector<BadgeTemplate> templates_;
};

// The layout file at hostPath. A missing file is made (with its folder) holding the sample
// layout, and created is set. nullopt, and why, when the file cannot be read or made, is
// larger than kLargestLayoutFile, or does not parse.
std::optional<BadgeLayout> openLayout(const std::string &hostPath, bool *created, std::string *why);

} // namespace badgedesigner
