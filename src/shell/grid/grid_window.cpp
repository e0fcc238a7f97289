// The grid window (see grid_window.h).
#include "shell/grid/grid_window.h"

#include "data/excel_export.h"
#include "engine/script_error.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"
#include "shell/grid/export_progress.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ormivex {

// The column, row and fixed counts are all set on the target before any cell is written, and cells
// are then copied column by column, reading from with the (column, row) order that ScriptGrid
// uses.
void copyGridCells(const ScriptGrid& from, ScriptGrid& to)
{
    to.setColCount(from.colCount());
    to.setRowCount(from.rowCount());
    to.setFixedCols(from.fixedCols());
    to.setFixedRows(from.fixedRows());
    for (int c = 0; c < from.colCount(); ++c)
        for (int r = 0; r < from.rowCount(); ++r)
            to.setCell(c, r, from.cell(c, r));
}

void GridCopyModel::load(const ScriptGrid& from)
{
    // The reset bracket makes attached views drop their indexes and selection. Starting from a
    // freshly built ScriptGrid means no cell of an earlier load is left in the copy.
    beginResetModel();
    grid_ = ScriptGrid();
    copyGridCells(from, grid_);
    endResetModel();
}

bool GridCopyModel::isFixed(const QModelIndex& index) const
{
    // A cell is fixed when it lies in any leading fixed column or any leading fixed row. For
    // example, with one fixed column and one fixed row, (column 0, row 5) and (column 3, row 0)
    // are fixed, while (1, 1) is not.
    return index.column() < grid_.fixedCols() || index.row() < grid_.fixedRows();
}

int GridCopyModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so a valid parent has no children.
    return parent.isValid() ? 0 : grid_.rowCount();
}

int GridCopyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.colCount();
}

QVariant GridCopyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // QModelIndex gives (row, column), but ScriptGrid takes (column, row), so the arguments are
    // swapped here and throughout the model.
    case Qt::EditRole: return grid_.cell(index.column(), index.row());
    case Qt::BackgroundRole:
        // Fixed cells are painted with the application palette's button brush, so they look like
        // headings. Other cells keep the view's default background.
        if (isFixed(index))
            return QApplication::palette().button();
        return {};
    default: return {};
    }
}

bool GridCopyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only EditRole writes to non-fixed cells are taken. Everything else is refused without
    // touching the copy.
    if (!index.isValid() || role != Qt::EditRole || isFixed(index))
        return false;
    const QString text = value.toString();
    // Text equal to the current cell counts as success but emits nothing, so a no-op edit does not
    // show the "modified" label.
    if (text == grid_.cell(index.column(), index.row()))
        return true;
    grid_.setCell(index.column(), index.row(), text);
    // The view repaints from dataChanged. The edited signal reaches GridWindow::showModified.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit edited();
    return true;
}

Qt::ItemFlags GridCopyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Fixed cells never become the current cell.
    if (isFixed(index))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // In-place editors open only on editable cells, so the window's edit triggers do nothing while
    // this is off.
    if (inPlace_)
        f |= Qt::ItemIsEditable;
    return f;
}

void GridTableView::finishEditing()
{
    // This does nothing unless the view is actually editing.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // commitData sends the editor's text through setData before the editor closes. NoHint
        // keeps the current cell where it is.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

int StrGrid_Cols_Fit(QTableView* grid, bool hideWhileFitting, QChar measure)
{
    // The visibility is saved so it can be restored after fitting, rather than forcing the table
    // visible.
    const bool wasVisible = grid->isVisible();
    if (hideWhileFitting)
        grid->setVisible(false);
    const QFontMetrics metrics(grid->font());
    QScreen* screen = grid->screen() ? grid->screen() : QGuiApplication::primaryScreen();
    // Without any screen, the cap below is computed for a width of 1024.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    QAbstractItemModel* model = grid->model();
    const int cols = model->columnCount();
    for (int c = 0; c < cols; ++c) {
        int length = 0;
        // Every row is scanned, fixed rows included. Length is counted in QChars of the display
        // text.
        for (int r = 0; r < model->rowCount(); ++r)
            length = std::max(length, int(model->index(r, c).data(Qt::DisplayRole).toString().size()));
        if (length == 0)
            length = 1;
        // For example, a longest text of 7 characters gives 8 copies of the measuring character,
        // and an empty column gives 2.
        length = std::min(length, 100) + 1;
        int width = metrics.horizontalAdvance(QString(length, measure));
        // On a 1920-pixel screen, any width above 960 becomes 960 + 480 = 1440.
        if (width > screenWidth / 2)
            width = screenWidth / 2 + screenWidth / 4;
        // A non-positive width becomes 5, which matches the minimum section size set in the
        // GridWindow constructor.
        if (width <= 0)
            width = 5;
        grid->setColumnWidth(c, width);
        // Events are handled after each column, so the window keeps repainting and taking input
        // during a long fit.
        QApplication::processEvents();
    }
    if (hideWhileFitting)
        grid->setVisible(wasVisible);
    return cols;
}

GridWindow::GridWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_StrGrid_Open"));
    setWindowTitle(QStringLiteral("Сетка"));
    resize(645, 523);

    // The editing submenu drives setEditing. Its two checkable actions are kept opposite to each
    // other by that method.
    menu_ = new QMenuBar(this);
    QMenu* n1 = menu_->addMenu(QStringLiteral("Сервис"));
    QMenu* n2 = n1->addMenu(QStringLiteral("Редактирование"));
    nYesEdit_ = n2->addAction(QStringLiteral("Разрешить"));
    nYesEdit_->setObjectName(QStringLiteral("nYesEdit"));
    nYesEdit_->setCheckable(true);
    n2->addSeparator();
    nNoEdit_ = n2->addAction(QStringLiteral("Запретить"));
    nNoEdit_->setObjectName(QStringLiteral("nNoEdit"));
    nNoEdit_->setCheckable(true);
    connect(nYesEdit_, &QAction::triggered, this, [this] { setEditing(true); });
    connect(nNoEdit_, &QAction::triggered, this, [this] { setEditing(false); });

    fitButton_ = new QToolButton(this);
    fitButton_->setObjectName(QStringLiteral("SpeedButton1"));
    fitButton_->setToolTip(QStringLiteral("Подогнать размер столбцов по значениям"));
    fitButton_->setIcon(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    fitButton_->setAutoRaise(true);
    connect(fitButton_, &QToolButton::clicked, this, &GridWindow::fitColumns);

    labelHead_ = new QLabel(QStringLiteral("..."), this);
    labelHead_->setObjectName(QStringLiteral("Label_Head"));
    QFont headFont(QStringLiteral("Tahoma"));
    headFont.setPixelSize(15);
    labelHead_->setFont(headFont);

    exportButton_ = new QToolButton(this);
    exportButton_->setObjectName(QStringLiteral("SpeedButton2"));
    exportButton_->setToolTip(QStringLiteral("Экспорт в Excel"));
    exportButton_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    exportButton_->setAutoRaise(true);
    connect(exportButton_, &QToolButton::clicked, this, &GridWindow::exportTable);

    // Every accepted edit in the model, whether typed in place or entered in the double-click box,
    // shows the modified label.
    model_ = new GridCopyModel(this);
    connect(model_, &GridCopyModel::edited, this, &GridWindow::showModified);
    table_ = new GridTableView(this);
    table_->setObjectName(QStringLiteral("StringGrid1"));
    table_->setModel(model_);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Double clicks open the input box; in-place editing starts by typing or F2.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setDefaultSectionSize(ScriptGrid::kDefaultColWidth);
    // Fitting may make a column as narrow as 5 pixels.
    table_->horizontalHeader()->setMinimumSectionSize(5);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->verticalHeader()->setMinimumSectionSize(8);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->installEventFilter(this);
    connect(table_, &QTableView::doubleClicked, this, &GridWindow::onDoubleClick);

    okBtn_ = new QPushButton(QStringLiteral("Ok"), this);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    okBtn_->setToolTip(QStringLiteral("Alt + Enter"));
    // With auto-default off, focus on a button never makes it the default. prepare and setEditing
    // choose the default explicitly.
    okBtn_->setAutoDefault(false);
    // A cell still being typed into counts as typed.
    connect(okBtn_, &QPushButton::clicked, this, [this] {
        table_->finishEditing();
        accept();
    });
    cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    cancelBtn_->setAutoDefault(false);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);

    labelYesModify_ = new QLabel(QStringLiteral("  Данные изменены...  "), this);
    labelYesModify_->setObjectName(QStringLiteral("Label_YesModify"));
    QFont modFont(QStringLiteral("Tahoma"));
    modFont.setPixelSize(11);
    modFont.setBold(true);
    labelYesModify_->setFont(modFont);
    QPalette maroon = labelYesModify_->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    labelYesModify_->setPalette(maroon);
    labelYesModify_->hide();

    // The first tick comes after 100 ms and may maximize the window. onTimer then slows the timer
    // to one second.
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &GridWindow::onTimer);

    auto* top = new QHBoxLayout;
    top->addWidget(fitButton_);
    top->addWidget(labelHead_, 1);
    top->addWidget(exportButton_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(okBtn_);
    bottom->addWidget(cancelBtn_);
    bottom->addStretch(1);
    bottom->addWidget(labelYesModify_);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu_);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);
}

GridWindow::~GridWindow()
{
    // The application-wide filter is removed here as well, for a window destroyed while it is
    // still shown.
    if (filtering_)
        qApp->removeEventFilter(this);
}

void GridWindow::prepare(const ScriptGrid& grid, const QString& caption, const QString& heading, bool fullScreen,
                         bool edit)
{
    setWindowTitle(Trim(caption));
    labelHead_->setText(Trim(heading));
    // The timer state is reset, so prepare can run again on the same window and the next start has
    // a 100 ms first tick again.
    timer_->stop();
    firstTick_ = true;
    timer_->setInterval(100);
    labelYesModify_->hide();
    fullScreen_ = fullScreen;
    edit_ = edit;
    nYesEdit_->setChecked(true);
    nNoEdit_->setChecked(false);
    cancelBtn_->setVisible(edit);
    model_->setInPlaceEditing(edit);
    // When editing, typing or F2 opens an in-place editor. When viewing, nothing does, and double
    // clicks still open the box.
    table_->setEditTriggers(edit ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
    // Columns can be dragged to a new order only while viewing.
    table_->horizontalHeader()->setSectionsMovable(!edit);
    // When viewing, Enter presses OK. When editing, OK is not the default, so Enter stays with the
    // grid.
    okBtn_->setDefault(!edit);
    model_->load(grid);
    // The first cell that is not fixed is the current one, as in a new string grid.
    const QModelIndex first = model_->index(grid.fixedRows(), grid.fixedCols());
    if (first.isValid() && !model_->isFixed(first))
        table_->setCurrentIndex(first);
    table_->setFocus();
}

bool GridWindow::StrGrid_Show(ScriptGrid& grid, const QString& caption, const QString& heading, bool fullScreen,
                              bool edit, QWidget* parent)
{
    // The window lives only for this call. Its copy is written back before the window is
    // destroyed.
    GridWindow window(parent);
    window.prepare(grid, caption, heading, fullScreen, edit);
    // Only this path starts the timer. prepare leaves it stopped.
    window.timer_->start();
    const bool ok = window.exec() == QDialog::Accepted;
    window.timer_->stop();
    // edit_ is read at close time, so a window switched off through the menu returns true without
    // writing back.
    if (ok && window.edit_)
        copyGridCells(window.model_->grid(), grid);
    return ok;
}

// Each switch only adds its option: after "Запретить" the cells still take typing, but OK no longer
// writes back.
void GridWindow::setEditing(bool on)
{
    nYesEdit_->setChecked(on);
    nNoEdit_->setChecked(!on);
    edit_ = on;
    cancelBtn_->setVisible(on);
    okBtn_->setDefault(!on);
    if (on) {
        model_->setInPlaceEditing(true);
        table_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    } else {
        // Switching editing off only makes the columns movable.
        table_->horizontalHeader()->setSectionsMovable(true);
    }
}

void GridWindow::onTimer()
{
    // The timer is stopped and restarted so the new interval takes effect. After the first tick,
    // each later tick does nothing but restart.
    timer_->stop();
    if (firstTick_) {
        firstTick_ = false;
        timer_->setInterval(1000);
        if (fullScreen_)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    timer_->start();
}

void GridWindow::onDoubleClick(const QModelIndex& index)
{
    // Double clicks on fixed cells are ignored.
    if (!index.isValid() || model_->isFixed(index))
        return;
    QString value = model_->grid().cell(index.column(), index.row());
    if (edit_) {
        // inputQuery edits value in place and returns true on OK. The trimmed text goes through
        // setData, and the label is shown after any OK, whether or not the text changed.
        if (uiServices().inputQuery(QStringLiteral("Редактирование ячейки"), QStringLiteral("Введите новое значение"),
                                    value)) {
            model_->setData(index, Trim(value), Qt::EditRole);
            showModified();
        }
    } else {
        // When viewing, the box only displays the value, and its result is ignored.
        uiServices().inputQuery(QStringLiteral("Просмотр содержимого ячейки"), QStringLiteral("Текущее значение"),
                                value);
    }
}

void GridWindow::showModified()
{
    labelYesModify_->show();
}

void GridWindow::fitColumns()
{
    QApplication::processEvents();
    // The measuring character is '2', and the table is hidden while its columns are resized.
    StrGrid_Cols_Fit(table_, true, u'2');
}

void GridWindow::exportTable()
{
    QApplication::processEvents();
    // A cell still being typed into is committed first, so the export includes it.
    table_->finishEditing();
    const ScriptGrid& copy = model_->grid();
    // The total counts rows below the fixed ones, clamped at 0. For example, 10 rows with 1 fixed
    // row give 9.
    ExportProgress progress(this, std::max(copy.rowCount() - copy.fixedRows(), 0));
    try {
        // The callback runs per exported row and may throw Cancelled, which ends the export
        // quietly. Other std::exception errors are shown in a message box. The progress dialog is
        // deleted when progress leaves scope.
        Excel_StrGrid_Export(&copy, labelHead_->text(), true, [&progress] { progress.step(); });
    } catch (const ExportProgress::Cancelled&) {
    } catch (const std::exception& e) {
        uiServices().messageBox(QString::fromUtf8(e.what()));
    }
}

bool GridWindow::belongsHere(QObject* object) const
{
    // The walk goes up the parent chain and stops at the first top-level widget. A cell editor
    // inside the table reaches this window, while a message box is its own window and yields
    // false. A non-widget object also yields false.
    for (auto* w = qobject_cast<QWidget*>(object); w; w = w->parentWidget()) {
        if (w == this)
            return true;
        if (w->isWindow())
            return false;
    }
    return false;
}

void GridWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The filter sees key presses for the whole application while the window is shown. filtering_
    // keeps it from being installed twice.
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
}

void GridWindow::hideEvent(QHideEvent* event)
{
    if (filtering_) {
        // The filter is removed before the base handler runs, so a hidden window no longer takes
        // keys.
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    QDialog::hideEvent(event);
}

// The window sees key presses before its controls: Alt+Enter closes with OK, Escape closes with Cancel
// only while viewing (editing ignores it), and any key in the grid while editing marks the data changed.
bool GridWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Because the filter is application-wide, belongsHere limits it to this window's own widgets.
    if (event->type() == QEvent::KeyPress && belongsHere(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & Qt::AltModifier)) {
            // Clicking OK commits any open editor and then accepts.
            okBtn_->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (!edit_)
                cancelBtn_->click();
            // The key is consumed, so neither the dialog's own Escape handling nor an open cell
            // editor receives it.
            return true;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // Every key reaching the table or one of its children while editing counts, arrow keys
        // included.
        if (edit_ && widget && (widget == table_ || table_->isAncestorOf(widget)))
            showModified();
    }
    // All other events and widgets pass through unchanged.
    return QDialog::eventFilter(watched, event);
}

} // namespace ormivex
