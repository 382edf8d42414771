/*
 * Reads, writes and creates badge layout files. parse feeds the text line by line to readLine,
 * which gathers one template at a time in a Reading; the next section or the end of the text
 * closes it through finishTemplate. Helpers throw LayoutError from any depth, and parse alone
 * catches it and adds the line number. One bad line refuses the whole file, so a BadgeLayout that
 * parse returns has sorted, unique numbers and a template 0. openLayout sits on top and writes the
 * sample when the file does not exist.
 */
#include "tools/badgedesigner/designer/layout.h"

#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <filesystem>

namespace badgedesigner {

namespace {

// Indexed by BadgeField in both directions, in fieldNamed and badgeFieldName, so the order must
// match the enumeration. The names are also the words used in layout files; changing one makes
// existing files unreadable.
constexpr std::array<const char *, kBadgeFieldCount> kFieldNames{"Name",   "CardNumber", "Field1", "Field2", "Field3",
                                                                 "Field4", "Field5",     "Field6", "Field7", "Field8"};
// Four digits also keep the sums in box far from overflow: at most 9999 + 9999 = 19998.
constexpr int kLongestNumber = 4; // digits of a measure

// One template being read, with what it has had so far.
struct Reading {
    // The flags describe current, and finishTemplate resets them together with it. done holds only
    // complete templates, in file order.
    BadgeTemplate current;
    bool open = false, hasName = false, hasPhoto = false;
    std::vector<BadgeTemplate> done;
};

class LayoutError {
public:
    // Holds just the reason. It does not derive from std::exception, so only a handler that names
    // this type catches it.
    explicit LayoutError(std::string why) : why(std::move(why)) {}
    std::string why;
};

std::optional<BadgeField> fieldNamed(const QString &name) {
    for (int i = 0; i < kBadgeFieldCount; ++i)
        if (name.compare(QLatin1String(kFieldNames[static_cast<std::size_t>(i)]), Qt::CaseInsensitive) == 0)
            return static_cast<BadgeField>(i);
    return std::nullopt;
}

int measure(const QString &text) {
    const QString t = text.trimmed();
    // Only the digits 0 to 9 pass, after trimming: " 40" gives 40, while "-5", "4.5" and an empty
    // text are refused. Positions are therefore never negative, and box has only the far edges to
    // check.
    bool ok = t.size() <= kLongestNumber && !t.isEmpty() &&
              std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok)
        throw LayoutError("\"" + text.toStdString() + "\" is not a measure");
    return t.toInt();
}

// x, y, width, height from four texts, inside the card and not empty.
QRect box(const QStringList &values, qsizetype first) {
    // Reads values[first] to values[first + 3] without a check, so callers must have counted the
    // parts before.
    const QRect r(measure(values[first]), measure(values[first + 1]), measure(values[first + 2]),
                  measure(values[first + 3]));
    if (r.width() < 1 || r.height() < 1)
        throw LayoutError("a width or height of 0");
    // Compares x + width because QRect::right() is one less. A box that ends exactly on the card's
    // edge is accepted.
    if (r.x() + r.width() > kCardWidth || r.y() + r.height() > kCardHeight)
        throw LayoutError("a box that reaches off the card");
    return r;
}

void finishTemplate(Reading &r) {
    // Nothing is open before the first section or in a text without any, so both callers may call
    // this unconditionally.
    if (!r.open)
        return;
    // When both are missing, the message names Name.
    if (!r.hasName || !r.hasPhoto)
        throw LayoutError("template " + std::to_string(r.current.number) + " lacks its " +
                          (r.hasName ? "Photo" : "Name"));
    r.done.push_back(std::move(r.current));
    // current was moved from, so it is replaced with a fresh one before the next template fills
    // it.
    r.current = {};
    r.open = r.hasName = r.hasPhoto = false;
}

void startTemplate(Reading &r, const QString &line) {
    static const QLatin1String prefix("[Template ");
    // Closing the previous template first puts it into done, where the check for a repeated number
    // finds it. Its missing Name or Photo is therefore reported with the line of the section that
    // follows it.
    finishTemplate(r);
    if (!line.startsWith(prefix, Qt::CaseInsensitive) || !line.endsWith(u']'))
        throw LayoutError("\"" + line.toStdString() + "\" is not a template section");
    const QString number = line.mid(prefix.size(), line.size() - prefix.size() - 1);
    // Two digits at most. A leading zero is allowed, so "[Template 07]" is template 7 and clashes
    // with "[Template 7]". toInt() gives 0 for a text it cannot read, which is why ok is tested
    // along with n.
    bool ok = number.size() <= 2 && !number.isEmpty() &&
              std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const int n = number.toInt();
    if (!ok || n >= kTemplateSlots)
        throw LayoutError("template \"" + number.toStdString() + "\" is not a number from 0 to 63");
    if (std::any_of(r.done.begin(), r.done.end(), [n](const BadgeTemplate &t) { return t.number == n; }))
        throw LayoutError("template " + std::to_string(n) + " comes twice");
    r.current.number = n;
    r.open = true;
}

void setName(Reading &r, const QString &value) {
    const std::string name = value.trimmed().toStdString();
    if (r.hasName)
        throw LayoutError("a second Name");
    // The length is counted after trimming and in UTF-8 bytes, so a letter outside ASCII counts
    // more than once.
    if (name.empty() || name.size() > kLongestTemplateName)
        throw LayoutError("a Name of 1 to " + std::to_string(kLongestTemplateName) + " characters is needed");
    r.current.name = name;
    r.hasName = true;
}

void setPhoto(Reading &r, const QString &value) {
    const QStringList values = value.split(u',');
    if (r.hasPhoto)
        throw LayoutError("a second Photo");
    // Checked before box, which indexes the four parts. "40,80,250,320" gives x 40, y 80, width
    // 250 and height 320.
    if (values.size() != 4)
        throw LayoutError("Photo needs x, y, width and height");
    r.current.photo = box(values, 0);
    r.hasPhoto = true;
}

void addText(Reading &r, const QString &value) {
    const QStringList values = value.split(u',');
    // The field name comes first, so the box starts at index 1. The same field may appear in
    // several texts; only their total number is limited.
    if (values.size() != 5)
        throw LayoutError("Text needs a field, x, y, width and height");
    const std::optional<BadgeField> field = fieldNamed(values[0].trimmed());
    if (!field)
        throw LayoutError("\"" + values[0].trimmed().toStdString() + "\" is not a badge field");
    if (r.current.texts.size() == kMostTextItems)
        throw LayoutError("more than " + std::to_string(kMostTextItems) + " texts in template " +
                          std::to_string(r.current.number));
    r.current.texts.push_back({*field, box(values, 1)});
}

void readLine(Reading &r, const QString &line) {
    // The line arrives trimmed, so an indented comment or a line of blanks is skipped as well.
    if (line.isEmpty() || line.startsWith(u';'))
        return;
    if (line.startsWith(u'[')) {
        startTemplate(r, line);
        return;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        throw LayoutError("\"" + line.left(40).toStdString() + "\" is neither a section nor a setting");
    if (!r.open)
        throw LayoutError("a setting before the first template");
    // Split at the first equals sign only: "Name=A=B" gives the name "A=B". The key is trimmed
    // here, the value by the setter that reads it.
    const QString key = line.left(equals).trimmed(), value = line.mid(equals + 1);
    if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        setName(r, value);
    else if (key.compare(QLatin1String("Photo"), Qt::CaseInsensitive) == 0)
        setPhoto(r, value);
    else if (key.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
        addText(r, value);
    else
        throw LayoutError("\"" + key.left(40).toStdString() + "\" is not a layout setting");
}

// Writes the four numbers in the order in which box reads them.
std::string boxText(const QRect &r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
           std::to_string(r.height());
}

std::optional<BadgeLayout> refuse(std::string *why, const std::string &reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

const char *badgeFieldName(BadgeField field) { return kFieldNames[static_cast<std::size_t>(field)]; }

std::optional<BadgeLayout> BadgeLayout::parse(std::string_view text, std::string *why) {
    if (static_cast<qint64>(text.size()) > kLargestLayoutFile)
        return refuse(why, "larger than " + std::to_string(kLargestLayoutFile) + " bytes");
    const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // fromUtf8 puts the replacement character where bytes are not valid UTF-8, so finding one, or
    // a zero, means the input is not usable text.
    if (all.contains(QChar::ReplacementCharacter) || all.contains(QChar(0)))
        return refuse(why, "not a text file");
    Reading reading;
    const QStringList lines = all.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        try {
            readLine(reading, line.trimmed());
        } catch (const LayoutError &e) {
            return refuse(why, "line " + std::to_string(i + 1) + ": " + e.why);
        }
    }
    try {
        // The last template has no section after it to close it, so its missing parts show up only
        // here, without a line number.
        finishTemplate(reading);
    } catch (const LayoutError &e) {
        return refuse(why, "at the end: " + e.why);
    }
    BadgeLayout layout;
    layout.templates_ = std::move(reading.done);
    // Sorting brings template 0 to the front if there is one. The check below needs that, and so
    // does templateFor, which falls back to the front.
    std::sort(layout.templates_.begin(), layout.templates_.end(),
              [](const BadgeTemplate &a, const BadgeTemplate &b) { return a.number < b.number; });
    if (layout.templates_.empty() || layout.templates_.front().number != 0)
        return refuse(why, "there is no template 0");
    return layout;
}

// Built directly, without the checks of parse, so changed numbers must still satisfy them:
// openLayout writes this out, and the next open reads it back through parse. The texts start at x
// 320, right of the photo, which ends at 40 + 250 = 290.
BadgeLayout BadgeLayout::sample() {
    BadgeTemplate t;
    t.number = 0;
    t.name = "sample";
    t.photo = QRect(40, 80, 250, 320);
    t.texts = {{BadgeField::Name, QRect(320, 110, 500, 70)},
               {BadgeField::CardNumber, QRect(320, 200, 500, 55)},
               {BadgeField::Field1, QRect(320, 290, 500, 45)},
               {BadgeField::Field2, QRect(320, 345, 500, 45)}};
    BadgeLayout layout;
    layout.templates_.push_back(std::move(t));
    return layout;
}

// Produces what parse accepts. The first line starts with a semicolon and is skipped on reading.
std::string BadgeLayout::text() const {
    std::string out = "; Velcor Access Badge layout: measures in tenths of a millimetre on an 85.6 x 54 mm card\n";
    for (const BadgeTemplate &t : templates_) {
        out += "[Template " + std::to_string(t.number) + "]\n";
        out += "Name=" + t.name + "\n";
        out += "Photo=" + boxText(t.photo) + "\n";
        for (const TextItem &item : t.texts)
            out += std::string("Text=") + badgeFieldName(item.field) + "," + boxText(item.box) + "\n";
    }
    return out;
}

const BadgeTemplate &BadgeLayout::templateFor(int number) const {
    for (const BadgeTemplate &t : templates_)
        if (t.number == number)
            return t;
    // Template 0 stands in for a number the layout lacks, including -1. This needs at least one
    // template, which parse and sample both provide. The reference is good only as long as this
    // layout is.
    return templates_.front();
}

std::optional<BadgeLayout> openLayout(const std::string &hostPath, bool *created, std::string *why) {
    if (created)
        *created = false;
    const std::filesystem::path path(hostPath);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        const BadgeLayout layout = BadgeLayout::sample();
        const auto access = orvessa::ini::siteAccess();
        if (path.has_parent_path())
            error = orvessa::filemodes::makeFolders(path.parent_path(), access);
        // created is set only after the file is written, so a failure reports no new file.
        if (error || !orvessa::filemodes::replaceFile(path, layout.text(), access))
            return refuse(why, "cannot make " + hostPath);
        if (created)
            *created = true;
        return layout;
    }
    QFile file(QString::fromStdString(hostPath));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, "cannot read " + hostPath);
    if (file.size() > kLargestLayoutFile)
        return refuse(why, "larger than " + std::to_string(kLargestLayoutFile) + " bytes");
    // One byte more than the limit is asked for, so a file that grew after the size check comes
    // out too long and parse refuses it instead of reading a cut-off layout.
    const QByteArray bytes = file.read(kLargestLayoutFile + 1);
    return BadgeLayout::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), why);
}

} // namespace badgedesigner
