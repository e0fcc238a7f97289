// The text viewer (TDlg_Text): a read-only, word-wrapped text with a header line, closed with OK
// (Alt+Enter while the text is editable) or Esc; the SQL window shows a field's value in it.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace ormivex {

class TextViewer : public QDialog {
    Q_OBJECT
public:
    explicit TextViewer(QWidget* parent = nullptr);

    // Shows the text modally; true when closed with OK.
    static bool view(const QString& text, const QString& caption, const QString& header, bool maximised,
                     QWidget* parent = nullptr);
    // Fills the window before it shows (show() and the tests).
    void prepare(const QString& text, const QString& caption, const QString& header, bool maximised);
    QPlainTextEdit* memo() const { return memo_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* labelHead_;
    QPlainTextEdit* memo_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
    QToolButton* pasteBtn_;
    bool maximised_ = false;
    bool filled_ = false;
};

} // namespace ormivex
