// The grid window (Tfrm_StrGrid_Open): a script grid shown in a modal window for viewing or editing. The
// window works on its own copy of the grid; only an editing window closed with OK writes the copy back.
// It also fits column widths to their texts and exports its copy to a spreadsheet.
#pragma once

#include "data/grid.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTableView>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace ormivex {

// A table model over the window's copy: fixed cells are drawn as headings and never edited; the other
// cells take in-place edits while the window allows them.
class GridCopyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridCopyModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    ScriptGrid& grid() { return grid_; }
    // Replaces the copy (counts first, then every column's cells, as the window copies a grid).
    void load(const ScriptGrid& from);
    void setInPlaceEditing(bool on) { inPlace_ = on; }
    bool isFixed(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void edited();

private:
    ScriptGrid grid_;
    bool inPlace_ = false;
};

// The string grid of the window: a table view that can end an edit in progress on request.
class GridTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    // Commits and closes the in-place editor, if one is open.
    void finishEditing();
};

// Copies counts and cells (counts first, then every column's cells), as the window does both ways.
void copyGridCells(const ScriptGrid& from, ScriptGrid& to);

// Sets every column's width to that of (its longest text in characters, 1 to 100, plus one) copies of the
// measuring character in the table's font, at most three quarters of the screen width when that is above
// half of it. Returns the number of columns.
int StrGrid_Cols_Fit(QTableView* grid, bool hideWhileFitting, QChar measure);

class GridWindow : public QDialog {
    Q_OBJECT
public:
    explicit GridWindow(QWidget* parent = nullptr);
    ~GridWindow() override;

    // Shows the grid modally; true when closed with OK. An editing window (edit flag set at
    // that moment) writes its copy back into grid.
    static bool StrGrid_Show(ScriptGrid& grid, const QString& caption, const QString& heading, bool fullScreen,
                             bool edit, QWidget* parent = nullptr);

    // The window before it is shown, for show() and the tests: fills the copy and sets the mode.
    void prepare(const ScriptGrid& grid, const QString& caption, const QString& heading, bool fullScreen, bool edit);
    bool editFlag() const { return edit_; }
    GridCopyModel* model() const { return model_; }
    GridTableView* table() const { return table_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setEditing(bool on);
    void onTimer();
    void onDoubleClick(const QModelIndex& index);
    void fitColumns();
    void exportTable();
    void showModified();
    bool belongsHere(QObject* object) const;

    QLabel* labelHead_;
    QToolButton* fitButton_;
    QToolButton* exportButton_;
    GridTableView* table_;
    GridCopyModel* model_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
    QLabel* labelYesModify_;
    QMenuBar* menu_;
    QAction* nYesEdit_;
    QAction* nNoEdit_;
    QTimer* timer_;
    bool edit_ = false;
    bool fullScreen_ = false;
    bool firstTick_ = true;
    bool filtering_ = false;
};

} // namespace ormivex
