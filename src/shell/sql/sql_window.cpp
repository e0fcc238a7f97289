// The SQL query window (see sql_window.h).
#include "shell/sql/sql_window.h"

#include "data/excel_export.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"
#include "shell/grid/export_progress.h"
#include "shell/sql/sql_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace ormivex {

void ResultSetModel::reset()
{
    beginResetModel();
    // A closed result gives an empty table. Views drop all their indexes on a reset, so the
    // current cell is lost.
    rows_ = result_.isOpen() ? result_.recordCount() : 0;
    cols_ = result_.isOpen() ? int(result_.fields().size()) : 0;
    endResetModel();
}

void ResultSetModel::sync()
{
    // Growth is announced as appended rows, so views keep their current cell and scroll position;
    // for example, 200 rows growing to 400 inserts rows 200 to 399. A smaller count forces a full
    // reset, and an equal one does nothing.
    const int now = result_.isOpen() ? result_.recordCount() : 0;
    if (now > rows_) {
        beginInsertRows(QModelIndex(), rows_, now - 1);
        rows_ = now;
        endInsertRows();
    } else if (now < rows_) {
        reset();
    }
}

int ResultSetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: an item under a valid parent has no rows or columns of its own.
    return parent.isValid() ? 0 : rows_;
}

int ResultSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols_;
}

QVariant ResultSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // One line of the value: the cell viewer shows all of it.
    QString text = result_.value(index.row(), index.column());
    const qsizetype end = text.indexOf(u'\n');
    // For example, "abc\ndef" shows as "abc ...".
    if (end >= 0)
        text = text.left(end) + QStringLiteral(" ...");
    return text;
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        // A section outside the current fields, such as one a view asks for before a reset reaches
        // it, gets no label.
        if (section >= 0 && section < cols_)
            return result_.fields()[size_t(section)].displayLabel;
        return {};
    }
    // Row headings count from 1.
    return section + 1;
}

bool ResultSetModel::canFetchMore(const QModelIndex& parent) const
{
    // Views call this and fetchMore as the user scrolls, so rows are read from the server in
    // batches of kBatch only when needed.
    return !parent.isValid() && result_.isOpen() && !result_.allFetched();
}

void ResultSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        result_.fetchMore(kBatch);
    } catch (const FbError& e) {
        // The model is brought up to whatever count the result reports after the failure before
        // the message is shown.
        sync();
        uiServices().messageBox(e.message());
        return;
    }
    sync();
}

namespace {

// The icon comes from the parent's style, so the parent must not be null.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

} // namespace

SqlQueryWindow::SqlQueryWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDlg_SQL_Query"));
    setWindowTitle(QStringLiteral("SQL-запросы"));
    resize(556, 381);

    groupBox1_ = new QGroupBox(QStringLiteral("Текст SQL-запроса: "), this);
    groupBox1_->setObjectName(QStringLiteral("GroupBox1"));
    memoSql_ = new QPlainTextEdit(groupBox1_);
    memoSql_->setObjectName(QStringLiteral("Memo_SQL"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPixelSize(13);
    memoSql_->setFont(courier);
    memoSql_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoSql_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoSql_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* top = new QVBoxLayout(groupBox1_);
    top->addWidget(memoSql_);

    groupBox2_ = new QGroupBox(QStringLiteral("Результат запроса: "), this);
    groupBox2_->setObjectName(QStringLiteral("GroupBox2"));

    navigator_ = new QWidget(groupBox2_);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    firstBtn_ = toolButton(navigator_, "First", QStringLiteral("Первая запись"), QStyle::SP_MediaSkipBackward);
    priorBtn_ = toolButton(navigator_, "Prior", QStringLiteral("Предыдущая запись"), QStyle::SP_MediaSeekBackward);
    nextBtn_ = toolButton(navigator_, "Next", QStringLiteral("Следующая запись"), QStyle::SP_MediaSeekForward);
    lastBtn_ = toolButton(navigator_, "Last", QStringLiteral("Последняя запись"), QStyle::SP_MediaSkipForward);
    auto* nav = new QHBoxLayout(navigator_);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    for (QToolButton* b : {firstBtn_, priorBtn_, nextBtn_, lastBtn_})
        nav->addWidget(b);
    connect(firstBtn_, &QToolButton::clicked, this, [this] { moveTo(0); });
    // moveTo ignores negative rows, so Prior on the first row, or with no current cell (row -1
    // gives -2), does nothing. Next with no current cell gives row 0, the first record.
    connect(priorBtn_, &QToolButton::clicked, this, [this] { moveTo(table_->currentIndex().row() - 1); });
    connect(nextBtn_, &QToolButton::clicked, this, [this] { moveTo(table_->currentIndex().row() + 1); });
    connect(lastBtn_, &QToolButton::clicked, this, [this] {
        if (!result_.isOpen())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // Reads every remaining row before moving to the last one. The wait cursor is restored
            // on both the error and the normal path, and on an error the model is synced to the
            // rows fetched so far.
            result_.fetchAll();
        } catch (const FbError& e) {
            QApplication::restoreOverrideCursor();
            model_->sync();
            uiServices().messageBox(e.message());
            return;
        }
        QApplication::restoreOverrideCursor();
        model_->sync();
        moveTo(model_->rowCount() - 1);
    });

    sbQueryOpen_ = toolButton(groupBox2_, "SB_Query_Open", QStringLiteral("Выполнить запрос..."), QStyle::SP_MediaPlay);
    connect(sbQueryOpen_, &QToolButton::clicked, this, &SqlQueryWindow::runQuery);

    cbYesAutoFit_ = new QCheckBox(QStringLiteral("Ширина колонок не более, чем: "), groupBox2_);
    cbYesAutoFit_->setObjectName(QStringLiteral("CB_YesAutiFit"));
    cbYesAutoFit_->setToolTip(QStringLiteral("Ограничение ширины колонок"));
    cbYesAutoFit_->setChecked(true);
    panelW_ = new QWidget(groupBox2_);
    panelW_->setObjectName(QStringLiteral("Panel_W"));
    seW_ = new QSpinBox(panelW_);
    seW_->setObjectName(QStringLiteral("SE_W"));
    seW_->setToolTip(QStringLiteral("Ширина колонок в символах"));
    // Any integer is accepted. afterOpen applies the limit only when it is above zero, so zero or
    // a negative value turns the limit off even with the box checked.
    seW_->setRange(INT_MIN, INT_MAX);
    seW_->setValue(30);
    // The spin edit fills its panel.
    auto* panel = new QHBoxLayout(panelW_);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(seW_);
    panelW_->setFixedWidth(70);

    exportBtn_ = toolButton(groupBox2_, "SpeedButton1", QStringLiteral("Экспорт в Excel"), QStyle::SP_DialogSaveButton);
    connect(exportBtn_, &QToolButton::clicked, this, &SqlQueryWindow::exportResult);

    statusLabel_ = new QLabel(groupBox2_);
    statusLabel_->setObjectName(QStringLiteral("Label_Status"));

    model_ = new ResultSetModel(result_, this);
    table_ = new QTableView(groupBox2_);
    table_->setObjectName(QStringLiteral("DBGrid1"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QFont headerFont(QStringLiteral("Tahoma"));
    headerFont.setPixelSize(11);
    table_->horizontalHeader()->setFont(headerFont);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { viewCell(); });
    popupMenu1_ = new QMenu(table_);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    n1_ = popupMenu1_->addAction(QStringLiteral("Открыть ячйку в отдельном окне"));
    n1_->setObjectName(QStringLiteral("N1"));
    connect(n1_, &QAction::triggered, this, &SqlQueryWindow::viewCell);
    connect(table_, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu1_->popup(table_->viewport()->mapToGlobal(at)); });
    // Moving the current cell also moves the result's record position, so the record the grid
    // shows and the result's position stay the same.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            result_.setPosition(current.row());
        updateStatus();
    });

    // Rows added by fetchMore or sync refresh the record count in the status text.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &SqlQueryWindow::updateStatus);

    auto* tools = new QHBoxLayout;
    tools->addWidget(navigator_);
    tools->addSpacing(8);
    tools->addWidget(sbQueryOpen_);
    tools->addSpacing(8);
    tools->addWidget(cbYesAutoFit_);
    tools->addWidget(panelW_);
    tools->addSpacing(8);
    tools->addWidget(statusLabel_, 1);
    tools->addWidget(exportBtn_);
    auto* result = new QVBoxLayout(groupBox2_);
    result->addLayout(tools);
    result->addWidget(table_, 1);

    splitter1_ = new QSplitter(Qt::Vertical, this);
    splitter1_->setObjectName(QStringLiteral("Splitter1"));
    splitter1_->addWidget(groupBox1_);
    splitter1_->addWidget(groupBox2_);
    splitter1_->setStretchFactor(0, 2);
    splitter1_->setStretchFactor(1, 3);
    // The editor shows at least the four lines of the template with its scroll bar.
    memoSql_->setMinimumHeight(QFontMetrics(courier).lineSpacing() * 5
                               + memoSql_->horizontalScrollBar()->sizeHint().height() + 2 * memoSql_->frameWidth() + 8);
    splitter1_->setChildrenCollapsible(false);

    okBtn_ = new QPushButton(QStringLiteral("Закрыть форму"), this);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    okBtn_->setDefault(true);
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    cancelBtn_->setAutoDefault(false);
    cancelBtn_->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(okBtn_);
    bottom->addWidget(cancelBtn_);
    bottom->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter1_, 1);
    layout->addLayout(bottom);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(100);
    // The timer is started only by Dlg_SQL_Query_Show, just before exec; its one tick maximizes
    // the shown window and stops it.
    connect(timer1_, &QTimer::timeout, this, [this] {
        timer1_->stop();
        setWindowState(windowState() | Qt::WindowMaximized);
    });

    // What database tools offer: Ctrl+Enter and F9 run the statement as the button does.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F9)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &SqlQueryWindow::runQuery);
    // Alt+Enter confirms, as in the system's other dialogs.
    for (const QKeySequence& key : {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, okBtn_, &QPushButton::click);
    memoSql_->setFocus();
    updateStatus();
}

SqlQueryWindow::~SqlQueryWindow()
{
    // Closes the result and forgets the database when the window goes away, even if exec was never
    // reached.
    reset();
}

void SqlQueryWindow::reset()
{
    // Errors while closing are swallowed so the reset always completes. Clearing database_ makes
    // runQuery do nothing until prepare succeeds again.
    timer1_->stop();
    try {
        result_.close();
    } catch (const FbError&) {
    }
    model_->reset();
    database_ = nullptr;
    sql_.clear();
}

bool SqlQueryWindow::prepare(FbDatabase& database, const QString& sql)
{
    reset();
    memoSql_->clear();
    // Refused when the database is not connected, has no default transaction, cannot start it, or
    // is left without an active transaction. In each case the editor stays empty and database_
    // stays null.
    if (!database.connected() || !database.hasDefaultTransaction())
        return false;
    try {
        database.startTransaction();
    } catch (const FbError&) {
        return false;
    }
    if (!database.transactionActive())
        return false;
    sql_ = Trim(sql);
    database_ = &database;
    // An empty or blank statement gives the four-line template instead.
    memoSql_->setPlainText(sql_.isEmpty() ? QStringLiteral("select\n*\nfrom\n???") : sql_);
    updateStatus();
    return true;
}

bool SqlQueryWindow::Dlg_SQL_Query_Show(FbDatabase& database, const QString& sql, QWidget* parent)
{
    SqlQueryWindow window(parent);
    // When prepare refuses, the window is never shown and the result is false.
    if (!window.prepare(database, sql))
        return false;
    window.timer1_->start();
    // True only when the window closes by accept: the close button or Alt+Enter. Escape is
    // swallowed, and closing from the title bar rejects.
    const bool ok = window.exec() == QDialog::Accepted;
    window.reset();
    return ok;
}

void SqlQueryWindow::runQuery()
{
    try {
        // The previous result is closed first, so a failed or refused run leaves an empty table
        // and a cleared status.
        result_.close();
    } catch (const FbError&) {
    }
    model_->reset();
    elapsedMs_ = 0;
    updateStatus();
    const QString all = memoSql_->toPlainText();
    if (Trim(all).isEmpty()) {
        uiServices().messageBox(QStringLiteral("Ошибка. Запрос - пуст..."));
        return;
    }
    // An empty editor is reported even when no database is set; with no database a non-empty text
    // is dropped silently.
    if (!database_)
        return;
    const QTextCursor cursor = memoSql_->textCursor();
    // The selection when there is one, otherwise the statement under the caret, otherwise the
    // whole text.
    const QString text = sqlTextToRun(all, cursor.selectionStart(), cursor.selectionEnd(), cursor.position());
    QElapsedTimer clock;
    clock.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The text goes to open as lines, and the first kBatch rows are read here.
        result_.open(*database_, text.split(u'\n'), ResultSetModel::kBatch);
    } catch (const FbError& e) {
        QApplication::restoreOverrideCursor();
        model_->reset();
        updateStatus();
        uiServices().messageBox(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    // The time covers only the open and its first batch, not later fetches.
    elapsedMs_ = clock.elapsed();
    afterOpen();
}

// The width limit applies to the display widths of the fields, in characters; a column is as wide as its
// display width in digits of the table's font, or as its heading when that is wider.
void SqlQueryWindow::afterOpen()
{
    // For example, a field with display width 80 and a limit of 30 is cut to 30. With a digit 7
    // pixels wide, its column becomes 30 × 7 + 4 = 214 pixels, unless the heading plus 12 pixels
    // is wider.
    const int limit = seW_->value();
    if (cbYesAutoFit_->isChecked() && limit > 0) {
        for (FbField& f : result_.fields())
            if (f.displayWidth > limit)
                f.displayWidth = limit;
    }
    // The reset comes after the widths are changed so the views re-read the columns before their
    // sizes are set.
    model_->reset();
    const QFontMetrics cells(table_->font());
    const QFontMetrics heads(table_->horizontalHeader()->font());
    const int digit = cells.horizontalAdvance(u'0');
    for (int i = 0; i < int(result_.fields().size()); ++i) {
        const FbField& f = result_.fields()[size_t(i)];
        const int width = std::max(f.displayWidth * digit + 4, heads.horizontalAdvance(f.displayLabel) + 12);
        table_->setColumnWidth(i, width);
    }
    if (model_->rowCount() > 0)
        table_->setCurrentIndex(model_->index(0, 0));
    updateStatus();
}

void SqlQueryWindow::moveTo(int row)
{
    if (!result_.isOpen() || row < 0)
        return;
    // Fetches batch after batch until the row exists or nothing is left, then clamps to the last
    // row. For example, a Next past the end stays on the last record. The current column is kept,
    // or column 0 when there is none.
    while (row >= model_->rowCount() && model_->canFetchMore(QModelIndex()))
        model_->fetchMore(QModelIndex());
    row = std::min(row, model_->rowCount() - 1);
    if (row < 0)
        return;
    const int col = std::max(table_->currentIndex().column(), 0);
    table_->setCurrentIndex(model_->index(row, col));
    table_->scrollTo(model_->index(row, col));
}

void SqlQueryWindow::viewCell()
{
    const QModelIndex current = table_->currentIndex();
    // The viewer gets the whole value, while the grid shows only its first line.
    if (!result_.isOpen() || !current.isValid())
        return;
    const FbField& field = result_.fields()[size_t(current.column())];
    uiServices().textViewer(result_.value(current.row(), current.column()), QStringLiteral("Просмотр содержимого поля"),
                            QStringLiteral("Поле: ") + field.name, false);
}

void SqlQueryWindow::exportResult()
{
    if (!result_.isOpen())
        return;
    // The total is known only when every row is already fetched; otherwise it starts at 0 and is
    // set from the callback once fetching completes.
    ExportProgress progress(this, result_.allFetched() ? result_.recordCount() : 0);
    try {
        Excel_ResultSet_ExportNew(&result_, [&] {
            if (result_.allFetched())
                progress.setTotal(result_.recordCount());
            progress.step();
        });
    } catch (const ExportProgress::Cancelled&) {
    } catch (const std::exception& e) {
        uiServices().messageBox(QString::fromUtf8(e.what()));
    }
    // The export walked the result set, fetching what was left.
    model_->sync();
    // The current cell moves to the last row, keeping the current column.
    if (model_->rowCount() > 0)
        table_->setCurrentIndex(model_->index(model_->rowCount() - 1, std::max(table_->currentIndex().column(), 0)));
    updateStatus();
}

void SqlQueryWindow::updateStatus()
{
    const bool open = result_.isOpen();
    for (QToolButton* b : {firstBtn_, priorBtn_, nextBtn_, lastBtn_, exportBtn_})
        b->setEnabled(open);
    if (!open) {
        statusLabel_->clear();
        return;
    }
    // The row counts from 1 and is 0 when no cell is current. A "+" after the count means more
    // rows are still to be fetched, for example "Запись 1 из 200+ · 35 мс".
    const int row = table_->currentIndex().isValid() ? table_->currentIndex().row() + 1 : 0;
    statusLabel_->setText(QStringLiteral("Запись %1 из %2%3 · %4 мс")
                              .arg(row)
                              .arg(result_.recordCount())
                              .arg(result_.allFetched() ? QString() : QStringLiteral("+"))
                              .arg(elapsedMs_));
}

// Escape does nothing: the window's Cancel button has no role.
void SqlQueryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key and not passing it on keeps QDialog from rejecting the window, which
        // it otherwise does on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ormivex
