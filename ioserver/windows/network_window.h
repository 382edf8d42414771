#pragma once
// A network's window: its caption and its APM list, shown as large or small icons, a list or
// a detailed table, with the per-APM menu (3) on a right click on an APM and the view menu
// (1009) on a right click beside them. Everything it shows and every command it offers is the
// network's; the window only shows them and passes the operator's choices on.
#include "ioserver/networks/network.h"
#include "platform/ui/window.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <map>
#include <memory>

class QAbstractItemView;
class QListView;
class QMenu;
class QStackedWidget;
class QTreeView;

namespace orvessa {

// The network's APM list as an item model: seven columns, the picture in column 0.
class ApmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ApmListModel(ApmList &list, QObject *parent = nullptr);
    ~ApmListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QIcon &iconFor(int image) const;

    ApmList &list_;
    mutable std::map<int, QIcon> icons_;
};

class NetworkWindow : public ui::Window {
    Q_OBJECT
public:
    // The window's menus: 3 for an APM, 1009 for the view.
    static constexpr int kApmMenu = 3;
    static constexpr int kViewMenu = 1009;

    NetworkWindow(IONetwork &network, QWidget *parent = nullptr);
    ~NetworkWindow() override;

    bool command(int id) override;
    // The menu a right click at a point of the list gets: menu 3 on an APM, else menu 1009.
    // The caller shows it; its actions run the commands.
    std::unique_ptr<QMenu> MenuAt(const QPoint &position);
    std::unique_ptr<QMenu> BuildMenu(int menu);

    ApmListModel *model() const { return model_; }
    QTreeView *detailView() const { return detail_; }
    QListView *iconView() const { return icons_; }
    // The view that shows the list now (detail or icons).
    QAbstractItemView *currentView() const;

protected:
    bool canClose() override;

private:
    void showCaption(const std::string &caption);
    void followListType();
    void selectRow(const QModelIndex &index);
    void openProperties(const QModelIndex &index);
    void showMenuAt(const QPoint &position);
    void addCommand(QMenu &menu, int id, const char *text);

    IONetwork &network_;
    ApmListModel *model_;
    QStackedWidget *stack_;
    QTreeView *detail_;
    QListView *icons_;
    int captionListener_ = 0;
};

} // namespace orvessa
