/*
 * Keeps an object path in two forms, whole and split into up to three parts, and rebuilds one from
 * the other. Setting a whole path splits it; setting parts joins them first and splits the result.
 * A door found in the point table goes through SetParts as well, so a search leaves the object
 * holding the path it answers.
 */
#include "dbshell/shell/long_name.h"

#include "common/pxtables/pxtables.h"

namespace {

// A separator of up to three characters, as the name's field holds.
constexpr std::size_t kSeparatorLength = 3;

} // namespace

TLongName::TLongName() : points_(std::make_unique<pxPoint>()) {}

TLongName::TLongName(const char *path) : TLongName() { SetLongName(path); }

TLongName::~TLongName() = default;

int TLongName::SetLongName(const char *path) {
    whole_ = path ? path : "";
    return Split();
}

void TLongName::SetParts(const char *network, const char *apm, const char *point) {
    network_ = network ? network : "";
    apm_ = apm ? apm : "";
    point_ = point ? point : "";
    whole_ = Join();
    // Splitting again moves a separator inside a part to where a reader of the whole name would
    // see it: network "a@b" with APM "c" ends as "a", "b" and "c".
    Split();
}

const char *TLongName::GetLongName(nstring &out) {
    whole_ = Join();
    out = whole_.c_str();
    return out.Text();
}

// The path held is not split again: the new separator counts from the next split or join. With
// parts "a" and "b" held, a change to "/" makes GetLongName answer "a/b".
void TLongName::SetSeparator(const char *separator) {
    const std::string text = separator ? separator : "";
    if (!text.empty()) // an empty separator would split nothing apart
        separator_ = text.substr(0, kSeparatorLength);
}

const char *TLongName::FindDoorPath(nstring &out, const char *key, int mode) {
    out = "";
    if (!key || !*key || (mode != kDoorByName && mode != kDoorByHash))
        return out.Text();
    const int keyField = mode == kDoorByName ? pxPointRecord::Index("Name") : pxPointRecord::Index("Hash Number");
    pxPointRecord row;
    if (!points_->FindWhere(row, {{keyField, key}, {pxPointRecord::Index("Type"), "Access"}}))
        return out.Text();
    SetParts(row.Text("Network"), row.Text("APM"), row.Text("Name"));
    out = whole_.c_str();
    return out.Text();
}

// With "@", "a@b@c@d" gives "a", "b" and "c@d" and answers 3; "a@b@" answers 2 and "a@" answers 1.
// The parts are cleared first, so a shorter path leaves nothing of the one before.
int TLongName::Split() {
    network_.clear();
    apm_.clear();
    point_.clear();
    if (whole_.empty())
        return 0;
    const std::size_t first = whole_.find(separator_);
    if (first == std::string::npos) {
        network_ = whole_;
        return 1;
    }
    network_ = whole_.substr(0, first);
    const std::size_t apmStart = first + separator_.size();
    const std::size_t second = whole_.find(separator_, apmStart);
    if (second == std::string::npos) {
        apm_ = whole_.substr(apmStart);
        return apm_.empty() ? 1 : 2;
    }
    apm_ = whole_.substr(apmStart, second - apmStart);
    point_ = whole_.substr(second + separator_.size());
    return point_.empty() ? 2 : 3;
}

std::string TLongName::Join() const {
    std::string joined = network_;
    // Without an APM the point is left out too: "a@c" would come back from Split with "c" as the
    // APM.
    if (apm_.empty())
        return joined;
    joined += separator_ + apm_;
    if (!point_.empty())
        joined += separator_ + point_;
    return joined;
}
