#pragma once
// The rows of a network's APM list: one per APM, with its picture, its sort key and the texts
// of its columns. The network and its APMs keep it current; the network window shows it.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace orvessa {

class IOApm;

// Pictures of the list, as the port's image lists hold them: six per model ("4410" ...
// "4420k"), in the order single door, single failed, single disabled, dual, dual failed,
// dual disabled.
enum ApmImage {
    IMAGE_SINGLE = 12,
    IMAGE_SINGLE_FAILED = 13,
    IMAGE_DUAL = 15,
    IMAGE_DUAL_FAILED = 16,
};
inline constexpr int kImagesPerModel = 6;
inline constexpr int kImageModels = 5;

struct ApmListItem {
    // Columns: name, "#", "State", "Type", "Enabled", "HIM's", "HOM's".
    static constexpr int kColumns = 7;

    IOApm *apm = nullptr;
    int image = IMAGE_SINGLE;
    std::string data; // the name, two blanks, the address, a TAB and the address
    std::array<std::string, kColumns> columns;
};

class ApmList {
public:
    static constexpr int kDefaultColumn0Width = 150;
    static constexpr std::array<const char *, ApmListItem::kColumns> kTitles{"Apm Name", "#",       "State",
                                                                             "Type",     "Enabled", "HIM's",
                                                                             "HOM's"};
    static constexpr std::array<int, ApmListItem::kColumns> kWidths{kDefaultColumn0Width, 30, 100, 60, 60, 40, 50};

    int size() const { return static_cast<int>(items_.size()); }
    const ApmListItem &at(int row) const { return items_[static_cast<std::size_t>(row)]; }
    // Appends a row; answers its index.
    int Add(ApmListItem item);
    // Rewrites a row's columns; an image of -1 keeps the row's picture.
    void SetRow(int row, int image, const std::array<std::string, ApmListItem::kColumns> &columns);
    void Remove(int row);
    void Clear();
    // Orders the rows by name or by address; every APM learns its new row.
    void Sort(bool byName);

    int selectedRow() const { return selected_; }
    void Select(int row) { selected_ = row >= 0 && row < size() ? row : -1; }
    bool autoArrange() const { return autoArrange_; }
    void setAutoArrange(bool on);
    int column0Width() const { return column0Width_; }
    void setColumn0Width(int width) { column0Width_ = width; }

    // Told when rows come, go or move, and when one row changes.
    std::function<void()> onReset;
    std::function<void(int row)> onRowChanged;

private:
    void renumber();
    void reset();

    std::vector<ApmListItem> items_;
    int selected_ = -1;
    bool autoArrange_ = false;
    int column0Width_ = kDefaultColumn0Width;
};

} // namespace orvessa
