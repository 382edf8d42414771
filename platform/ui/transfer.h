#pragma once
// Transfer buffers: a dialog binds caller variables to its controls by id; the values go into
// the controls when the dialog is set up and come back out when it closes with OK. An edit
// takes at most its text limit, as a fixed buffer of that size would.
#include <map>
#include <string>
#include <variant>
#include <vector>

class QWidget;

namespace orvessa::ui {

struct ListData {
    std::vector<std::string> items;
    int selected = -1;              // single-selection lists
    std::vector<int> selection;     // multi-selection lists
};

struct ComboData {
    std::vector<std::string> items;
    std::string text;  // the edit text (editable combo) or the chosen item's text
    int selected = -1;
};

enum class TransferDirection { IntoControls, OutOfControls };

class TransferBuffer {
public:
    using Binding = std::variant<std::string *, bool *, ListData *, ComboData *>;

    // The bound variable must outlive the dialog's run.
    void bind(int controlId, std::string &text) { bindings_[controlId] = &text; }
    void bind(int controlId, bool &checked) { bindings_[controlId] = &checked; }
    void bind(int controlId, ListData &list) { bindings_[controlId] = &list; }
    void bind(int controlId, ComboData &combo) { bindings_[controlId] = &combo; }
    bool empty() const { return bindings_.empty(); }

    // Moves every bound value; a binding whose control is missing or of another kind is
    // reported on stderr and skipped. Returns false when any binding failed.
    template <typename Lookup> bool transfer(TransferDirection direction, Lookup controlById) const {
        bool ok = true;
        for (const auto &[id, binding] : bindings_)
            ok = transferOne(controlById(id), id, binding, direction) && ok;
        return ok;
    }

private:
    static bool transferOne(QWidget *control, int id, const Binding &binding, TransferDirection direction);
    std::map<int, Binding> bindings_;
};

} // namespace orvessa::ui
