/*
 * Presents a network's APM list in two Qt views, a table and an icon list, that share one model,
 * and turns clicks and menu choices into network commands. The list tells the model of changes
 * through callbacks, and the model tells the views; after each reset, followListType picks the
 * view for the network's list type and restores the selection. Commands carry only an id, so a row
 * must be selected in the list before a command for it is run. The network must outlive the
 * window, whose destructors still reach into it.
 */
#include "ioserver/windows/network_window.h"

#include "ioserver/windows/apm_icons.h"

#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvessa {

namespace {

// An entry with id 0 and no text stands for a separator; BuildMenu checks for it only in the view
// entries.
struct MenuEntry {
    int id;
    const char *text;
};

constexpr MenuEntry kApmEntries[] = {
    {IONetwork::CM_RELOAD_CARDS, "Reload Cards"},
    {IONetwork::CM_RELOAD_TIME_SCHEDULES, "Reload Time Schedules"},
    {IONetwork::CM_RELOAD_HOLIDAYS, "Reload Holidays"},
    {IONetwork::CM_RELOAD_ALL, "Reload All"},
    {IONetwork::CM_INITIALIZE_APM, "Initialize APM"},
    {IONetwork::CM_COLD_RESTART, "Cold Restart APM"},
    {IONetwork::CM_WARM_RESTART, "Warm Restart APM"},
    {IONetwork::CM_PROPERTIES, "Properties"},
};

constexpr MenuEntry kViewEntries[] = {
    {IONetwork::CM_LARGE_ICONS, "Lar&ge Icons"}, {IONetwork::CM_SMALL_ICONS, "S&mall Icons"},
    {IONetwork::CM_LIST, "&List"},               {IONetwork::CM_DETAIL, "&Detail"},
    {0, nullptr},
    {IONetwork::CM_SORT_BY_NUMBER, "by A&pm Number"}, {IONetwork::CM_SORT_BY_NAME, "by Apm &Name"},
    {0, nullptr},
    {IONetwork::CM_AUTO_ARRANGE, "&Auto Arrange"},
};

} // namespace

// The list has one slot for each callback, so a second model on the same list would take the
// notifications away from the first.
ApmListModel::ApmListModel(ApmList &list, QObject *parent) : QAbstractTableModel(parent), list_(list) {
    list_.onReset = [this] {
        // Begin and end come together because the callback carries no detail of the change; the
        // views drop their indexes and read everything again.
        beginResetModel();
        endResetModel();
    };
    list_.onRowChanged = [this](int row) {
        emit dataChanged(index(row, 0), index(row, ApmListItem::kColumns - 1));
    };
}

ApmListModel::~ApmListModel() {
    // Both callbacks hold a pointer to this model, and the list lives on after it, so they must be
    // cleared here.
    list_.onReset = nullptr;
    list_.onRowChanged = nullptr;
}

// A valid parent asks for the children of a row; answering 0 keeps the table flat, which the tree
// view relies on.
int ApmListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : list_.size(); }

int ApmListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ApmListItem::kColumns;
}

// Each picture is made once, on first use, and then kept. The returned reference stays valid as
// the cache grows, because a std::map does not move its entries; the cache is mutable because
// data() is const.
const QIcon &ApmListModel::iconFor(int image) const {
    auto found = icons_.find(image);
    if (found == icons_.end())
        found = icons_.emplace(image, ApmImageIcon(image)).first;
    return found->second;
}

QVariant ApmListModel::data(const QModelIndex &index, int role) const {
    // An index beyond the list's present size gets an empty value instead of reaching at().
    if (!index.isValid() || index.row() >= list_.size() || index.column() >= ApmListItem::kColumns)
        return {};
    const ApmListItem &item = list_.at(index.row());
    if (role == Qt::DisplayRole)
        return QString::fromStdString(item.columns[static_cast<std::size_t>(index.column())]);
    if (role == Qt::DecorationRole && index.column() == 0)
        return iconFor(item.image);
    return {};
}

QVariant ApmListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ApmListItem::kColumns)
        return {};
    return QString::fromLatin1(ApmList::kTitles[static_cast<std::size_t>(section)]);
}

NetworkWindow::NetworkWindow(IONetwork &network, QWidget *parent)
    : ui::Window(parent), network_(network), model_(new ApmListModel(network.apmList(), this)),
      stack_(new QStackedWidget(this)), detail_(new QTreeView(stack_)), icons_(new QListView(stack_)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(detail_), static_cast<QAbstractItemView *>(icons_)}) {
        view->setModel(model_);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, &NetworkWindow::showMenuAt);
        connect(view, &QAbstractItemView::clicked, this, &NetworkWindow::selectRow);
        connect(view, &QAbstractItemView::doubleClicked, this, &NetworkWindow::openProperties);
        stack_->addWidget(view);
    }
    detail_->setRootIsDecorated(false);
    detail_->setUniformRowHeights(true);
    for (int column = 0; column < ApmListItem::kColumns; ++column)
        detail_->setColumnWidth(column, ApmList::kWidths[static_cast<std::size_t>(column)]);
    // Replaces the default width just set for column 0 with the one the list remembers. This comes
    // before sectionResized is connected, so the set-up itself is not written back to the list.
    detail_->setColumnWidth(0, network_.apmList().column0Width());
    detail_->header()->setSectionsClickable(true);
    connect(detail_->header(), &QHeaderView::sectionClicked, this, [this](int column) { network_.OnColumnClick(column); });
    // Only column 0 keeps the operator's width; the others start from kWidths in every new window.
    connect(detail_->header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column == 0)
            network_.apmList().setColumn0Width(width);
    });
    // Connected after the views got the model, so they handle a reset first and followListType can
    // then set the current row they have dropped.
    connect(model_, &QAbstractItemModel::modelReset, this, &NetworkWindow::followListType);
    // The listener hears only later changes, hence the direct call to showCaption after it.
    captionListener_ = network_.AddCaptionListener([this](const std::string &caption) { showCaption(caption); });
    showCaption(network_.caption());
    followListType();
}

// The listener captures this window, so it must be gone before the network next changes its
// caption.
NetworkWindow::~NetworkWindow() { network_.RemoveCaptionListener(captionListener_); }

void NetworkWindow::showCaption(const std::string &caption) { setWindowTitle(QString::fromStdString(caption)); }

QAbstractItemView *NetworkWindow::currentView() const {
    // The cast holds because the constructor puts only the two item views on the stack.
    return static_cast<QAbstractItemView *>(stack_->currentWidget());
}

// Type 3 is the table; the rest share the icon view: 0 gives 32-pixel icons, 1 gives 16-pixel
// icons running left to right, and 2 gives 16-pixel icons running top to bottom.
void NetworkWindow::followListType() {
    const int type = network_.listType();
    if (type == 3) {
        stack_->setCurrentWidget(detail_);
    } else {
        icons_->setViewMode(type == 0 ? QListView::IconMode : QListView::ListMode);
        icons_->setIconSize(type == 0 ? QSize(32, 32) : QSize(16, 16));
        icons_->setFlow(type == 2 ? QListView::TopToBottom : QListView::LeftToRight);
        icons_->setWrapping(true);
        // With auto arrange on, items stay where the layout puts them and are laid out again on
        // resizing; with it off, the operator may drag them.
        icons_->setMovement(network_.apmList().autoArrange() ? QListView::Static : QListView::Free);
        icons_->setResizeMode(network_.apmList().autoArrange() ? QListView::Adjust : QListView::Fixed);
        stack_->setCurrentWidget(icons_);
    }
    // The views keep separate selections, so the list's selected row is carried to the one now
    // shown. Setting the current index does not emit clicked, so this does not come back through
    // selectRow.
    const int selected = network_.apmList().selectedRow();
    if (selected >= 0)
        currentView()->setCurrentIndex(model_->index(selected, 0));
}

void NetworkWindow::selectRow(const QModelIndex &index) { network_.apmList().Select(index.isValid() ? index.row() : -1); }

void NetworkWindow::openProperties(const QModelIndex &index) {
    if (!index.isValid())
        return;
    selectRow(index);
    network_.RunCommand(IONetwork::CM_PROPERTIES);
}

bool NetworkWindow::command(int id) {
    network_.RunCommand(id);
    return true;
}

void NetworkWindow::addCommand(QMenu &menu, int id, const char *text) {
    QAction *action = menu.addAction(QString::fromLatin1(text));
    action->setData(id);
    action->setEnabled(network_.CommandEnabled(id));
    // The check mark depends on the numbering of the command ids: the view commands must lie at or
    // above CM_LARGE_ICONS and the APM commands below it.
    if (id >= IONetwork::CM_LARGE_ICONS) {
        action->setCheckable(true);
        action->setChecked(network_.CommandChecked(id));
    }
    connect(action, &QAction::triggered, this, [this, id] { command(id); });
}

// Any id other than kApmMenu gives the view menu. Enabled and checked states are read while
// building, so a menu must be built afresh for each showing.
std::unique_ptr<QMenu> NetworkWindow::BuildMenu(int menu) {
    auto built = std::make_unique<QMenu>();
    if (menu == kApmMenu) {
        for (const MenuEntry &entry : kApmEntries)
            addCommand(*built, entry.id, entry.text);
    } else {
        for (const MenuEntry &entry : kViewEntries) {
            if (entry.id == 0)
                built->addSeparator();
            else
                addCommand(*built, entry.id, entry.text);
        }
    }
    return built;
}

std::unique_ptr<QMenu> NetworkWindow::MenuAt(const QPoint &position) {
    const QModelIndex index = currentView()->indexAt(position);
    if (!index.isValid())
        return BuildMenu(kViewMenu);
    // The row is selected before the menu is built, so that CommandEnabled is asked with this APM
    // selected.
    selectRow(index);
    currentView()->setCurrentIndex(index);
    return BuildMenu(kApmMenu);
}

void NetworkWindow::showMenuAt(const QPoint &position) {
    // Shown without a loop of its own: the server's timer keeps running meanwhile.
    QMenu *menu = MenuAt(position).release();
    // popup() returns at once, so the menu has to outlive this method; after release() this
    // attribute is what deletes it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The position is relative to the view's viewport, not to this window.
    menu->popup(currentView()->viewport()->mapToGlobal(position));
}

bool NetworkWindow::canClose() { return network_.CanClose(); }

} // namespace orvessa
