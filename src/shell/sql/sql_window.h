// The SQL query window (TDlg_SQL_Query): an editor for a SELECT statement, the result table with a record
// navigator, a limit for column widths in characters, a cell viewer and the export of the result to a
// spreadsheet. Rows are fetched as the table needs them, so a large result opens at once.
#pragma once

#include "data/fb_database.h"

#include <QAbstractTableModel>
#include <QDialog>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;

namespace ormivex {

// The result set as a table: it grows by a batch of rows each time the view scrolls near its end.
class ResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBatch = 256;

    explicit ResultSetModel(FbResultSet& result, QObject* parent = nullptr)
        : QAbstractTableModel(parent), result_(result)
    {}

    // Follows the result set after it was opened, closed or fetched from outside the model.
    void reset();
    void sync();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    FbResultSet& result_;
    int rows_ = 0;
    int cols_ = 0;
};

class SqlQueryWindow : public QDialog {
    Q_OBJECT
public:
    explicit SqlQueryWindow(QWidget* parent = nullptr);
    ~SqlQueryWindow() override;

    // False without showing anything when the database is not connected or its
    // default transaction cannot be made active; otherwise true when closed with "Закрыть форму".
    static bool Dlg_SQL_Query_Show(FbDatabase& database, const QString& sql, QWidget* parent = nullptr);

    // Steps 2 to 5 of showing, for show() and the tests: false when the window cannot show.
    bool prepare(FbDatabase& database, const QString& sql);
    // SB_Query_Open: runs the selection, the statement under the caret or the whole text.
    void runQuery();
    FbResultSet& result() { return result_; }
    QTableView* table() const { return table_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reset();
    void afterOpen();
    void viewCell();
    void exportResult();
    void moveTo(int row);
    void updateStatus();

    QGroupBox* groupBox1_;
    QPlainTextEdit* memoSql_;
    QSplitter* splitter1_;
    QGroupBox* groupBox2_;
    QWidget* navigator_;
    QToolButton* firstBtn_;
    QToolButton* priorBtn_;
    QToolButton* nextBtn_;
    QToolButton* lastBtn_;
    QToolButton* sbQueryOpen_;
    QCheckBox* cbYesAutoFit_;
    QWidget* panelW_;
    QSpinBox* seW_;
    QToolButton* exportBtn_;
    QLabel* statusLabel_;
    QTableView* table_;
    QMenu* popupMenu1_;
    QAction* n1_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
    QTimer* timer1_;

    FbDatabase* database_ = nullptr;
    QString sql_;
    FbResultSet result_;
    ResultSetModel* model_;
    qint64 elapsedMs_ = 0;
};

} // namespace ormivex
