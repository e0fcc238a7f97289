// The script editor (see editor_dialog.h).
#include "shell/editor/editor_dialog.h"

#include "engine/script.h"
#include "engine/script_error.h"
#include "host/languages.h"
#include "host/script_host.h"
#include "platform/file_helpers.h"
#include "platform/text_codec.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"
#include "shell/editor/script_view.h"
#include "shell/hotkeys/run_status.h"
#include "shell/ui/message_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace ormivex {

QStringList Editor_ScriptFilters()
{
    // commandOpen picks the filter at the current language index, so the four script kinds are
    // read in language order, with "Все файлы" after them.
    return {QStringLiteral("PAS-файлы (*.pas)"), QStringLiteral("C-файлы (*.cpp)"), QStringLiteral("JS-файлы (*.js)"),
            QStringLiteral("BAS-файлы (*.bas)"), QStringLiteral("Все файлы (*)")};
}

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    // The buttons are auto-raised and show 22×22 icons taken from the parent's style.
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Builds from top to bottom: the menu bar, the toolbar, the file-name row, a splitter with script,
// input and message areas, then the buttons and the caret label. Signals are connected after every
// widget exists.
TDlg_fsEditor::TDlg_fsEditor(ScriptHost& host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("TDlg_fsEditor"));
    setWindowTitle(QStringLiteral("Редактор скриптов"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    resize(1000, 720);
    // Centred on the screen of the window it opens from.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 2, 6, 6);
    root->setSpacing(4);

    auto* menuBar = new QMenuBar(this);
    root->setMenuBar(menuBar);

    auto* toolBar = new QWidget(this);
    buildToolBar(toolBar);
    root->addWidget(toolBar);

    auto* fileBar = new QHBoxLayout;
    Label_FileName = new QLabel(QStringLiteral("..."), this);
    Label_FileName->setObjectName(QStringLiteral("Label_FileName"));
    Label_FileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // This label is shown only while setModified(true) is in force.
    Label_YesModify = new QLabel(QStringLiteral("   Скрипт изменен   "), this);
    Label_YesModify->setObjectName(QStringLiteral("Label_YesModify"));
    Label_YesModify->setStyleSheet(
        QStringLiteral("QLabel { background: #ffff80; color: #8b0000; font-weight: bold; padding: 2px 4px; }"));
    Label_YesModify->setHidden(true);
    fileBar->addWidget(Label_FileName, 1);
    fileBar->addWidget(Label_YesModify);
    root->addLayout(fileBar);

    splitter = new QSplitter(Qt::Vertical, this);
    GB_Script = new QGroupBox(QStringLiteral("Текст скрипта: "), splitter);
    auto* scriptLayout = new QVBoxLayout(GB_Script);
    scriptLayout->setContentsMargins(4, 4, 4, 4);
    fsSyntMemo = new ScriptView(GB_Script);
    fsSyntMemo->setObjectName(QStringLiteral("fsSyntMemo"));
    scriptLayout->addWidget(fsSyntMemo);
    GB_InputData = new QGroupBox(QStringLiteral("Входные данные скрипта: "), splitter);
    GB_InputData->setObjectName(QStringLiteral("GB_InputData"));
    auto* inputLayout = new QVBoxLayout(GB_InputData);
    inputLayout->setContentsMargins(4, 4, 4, 4);
    Memo_InputData = new QPlainTextEdit(GB_InputData);
    Memo_InputData->setObjectName(QStringLiteral("Memo_InputData"));
    // Sample lines prefill the input box. The group holding it stays hidden until the "Входные
    // данные" menu item is checked.
    Memo_InputData->setPlainText(QStringLiteral("T=123,P=321,A=789.4321\nT=124,P=322,A=790.4321"));
    Memo_InputData->setLineWrapMode(QPlainTextEdit::NoWrap);
    cb_AutoRestore = new QCheckBox(QStringLiteral("АвтоВосстановление"), GB_InputData);
    cb_AutoRestore->setObjectName(QStringLiteral("cb_AutoRestore"));
    inputLayout->addWidget(Memo_InputData, 1);
    inputLayout->addWidget(cb_AutoRestore);
    GB_InputData->setMinimumHeight(80);
    GB_InputData->setHidden(true);
    Panel_Msg_Main = new MessagePanel(splitter);
    Panel_Msg_Main->setObjectName(QStringLiteral("Panel_Msg_Main"));
    Panel_Msg_Main->setMinimumHeight(80);
    splitter->addWidget(GB_Script);
    splitter->addWidget(GB_InputData);
    splitter->addWidget(Panel_Msg_Main);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 1);
    splitter->setChildrenCollapsible(false);
    // These are the starting heights of the script, input and message areas; none of them can be
    // collapsed to nothing.
    splitter->setSizes({440, 100, 260});
    root->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    Label_Caret = new QLabel(QStringLiteral("???"), this);
    Label_Caret->setObjectName(QStringLiteral("Label_Caret"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("Alt+Enter"));
    // Neither button is default or auto-default, so plain Enter types in the editor and never
    // closes the dialog. OK is reached by a click or Alt+Enter.
    btnOk->setDefault(false);
    btnOk->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    bottom->addWidget(CancelBtn);
    bottom->addSpacing(16);
    bottom->addWidget(Label_Caret);
    root->addLayout(bottom);

    // Menus are built after the widgets because the input-data action is wired to GB_InputData,
    // which must already exist.
    buildMenus(menuBar);

    // Any text change marks the script modified and removes the error marker, including text set
    // by load or a command. Those callers clear the flag afterwards.
    connect(fsSyntMemo, &QsciScintilla::textChanged, this, [this] {
        setModified(true);
        fsSyntMemo->clearErrorLine();
    });
    connect(fsSyntMemo, &QsciScintilla::cursorPositionChanged, this, [this](int line, int index) {
        // Scintilla's zero-based line and index are shown as one-based "line:column".
        Label_Caret->setText(QString::number(line + 1) + u':' + QString::number(index + 1));
    });
    // Choosing a language switches the highlighting; commandOpen blocks this signal when it sets
    // the selector.
    connect(cbListLangs, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            fsSyntMemo->setHighlighting(Lang_Highlighting(index));
    });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Alt+Enter anywhere in the window presses OK; the key is consumed.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)}) {
        auto* confirm = new QShortcut(keys, this);
        confirm->setContext(Qt::WindowShortcut);
        connect(confirm, &QShortcut::activated, btnOk, &QPushButton::click);
    }

    setTabOrder(fsSyntMemo, Memo_InputData);
    setTabOrder(Memo_InputData, cb_AutoRestore);
    // Tab order passes through the panel's list and detail boxes on the way to OK.
    setTabOrder(cb_AutoRestore, Panel_Msg_Main->list());
    setTabOrder(Panel_Msg_Main->list(), Panel_Msg_Main->detail());
    setTabOrder(Panel_Msg_Main->detail(), btnOk);
    setTabOrder(btnOk, CancelBtn);
    fsSyntMemo->setFocus();
}

TDlg_fsEditor::~TDlg_fsEditor() = default;

void TDlg_fsEditor::buildToolBar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    sb_New = toolButton(bar, "sb_New", QStyle::SP_FileIcon, QStringLiteral("Создать новый"));
    sb_Open = toolButton(bar, "sb_Open", QStyle::SP_DialogOpenButton, QStringLiteral("Загрузить из файла"));
    sb_Save2 = toolButton(bar, "sb_Save2", QStyle::SP_DialogSaveButton, QStringLiteral("Сохранить в файл"));
    auto* langLabel = new QLabel(QStringLiteral("Синтаксис: "), bar);
    cbListLangs = new QComboBox(bar);
    cbListLangs->setObjectName(QStringLiteral("cbListLangs"));
    for (int i = 0; i < kLanguageCount; ++i)
        cbListLangs->addItem(Lang_Label(i));
    cbListLangs->setCurrentIndex(0);
    langLabel->setBuddy(cbListLangs);
    sb_CtrlErr =
        toolButton(bar, "sb_CtrlErr", QStyle::SP_DialogApplyButton, QStringLiteral("Контроль ошибок в скрипте"));
    sb_Exec = toolButton(bar, "sb_Exec", QStyle::SP_MediaPlay, QStringLiteral("Выполнить скрипт"));
    sb_Help = toolButton(bar, "sb_Help", QStyle::SP_MessageBoxQuestion, QStringLiteral("Help"));
    cb_YesVarGlobsSave = new QCheckBox(QStringLiteral("Сохранять значения глобальных переменных"), bar);
    cb_YesVarGlobsSave->setObjectName(QStringLiteral("cb_YesVarGlobsSave"));
    cb_YesVarGlobsSave->setChecked(true);
    sb_ModifyClear = toolButton(bar, "sb_ModifyClear", QStyle::SP_DialogResetButton,
                                QStringLiteral("Сбросить флаг: \"Скрипт изменен\""));

    row->addWidget(sb_New);
    row->addWidget(sb_Open);
    row->addWidget(sb_Save2);
    row->addSpacing(12);
    row->addWidget(langLabel);
    row->addWidget(cbListLangs);
    row->addSpacing(12);
    row->addWidget(sb_CtrlErr);
    row->addWidget(sb_Exec);
    row->addWidget(sb_Help);
    row->addSpacing(12);
    row->addWidget(cb_YesVarGlobsSave);
    row->addStretch(1);
    row->addWidget(sb_ModifyClear);

    connect(sb_New, &QToolButton::clicked, this, &TDlg_fsEditor::commandNew);
    connect(sb_Open, &QToolButton::clicked, this, &TDlg_fsEditor::commandOpen);
    connect(sb_Save2, &QToolButton::clicked, this, &TDlg_fsEditor::commandSave);
    connect(sb_CtrlErr, &QToolButton::clicked, this, &TDlg_fsEditor::commandCheck);
    connect(sb_Exec, &QToolButton::clicked, this, &TDlg_fsEditor::commandExecute);
    connect(sb_Help, &QToolButton::clicked, this, &TDlg_fsEditor::commandHelp);
    connect(sb_ModifyClear, &QToolButton::clicked, this, [this] { setModified(false); });
}

void TDlg_fsEditor::buildMenus(QWidget* barWidget)
{
    auto* bar = static_cast<QMenuBar*>(barWidget);
    QMenu* file = bar->addMenu(QStringLiteral("Файл скрипта"));
    actNew =
        file->addAction(QStringLiteral("Новый"), QKeySequence(Qt::CTRL | Qt::Key_N), this, &TDlg_fsEditor::commandNew);
    actOpen = file->addAction(QStringLiteral("Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                              &TDlg_fsEditor::commandOpen);
    actSave = file->addAction(QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                              &TDlg_fsEditor::commandSave);
    actSaveAs = file->addAction(QStringLiteral("Сохранить, как"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                                &TDlg_fsEditor::commandSaveAs);
    QMenu* script = bar->addMenu(QStringLiteral("Скрипт"));
    actCheck = script->addAction(QStringLiteral("Контроль ошибок"), QKeySequence(Qt::CTRL | Qt::Key_F9), this,
                                 &TDlg_fsEditor::commandCheck);
    actExec =
        script->addAction(QStringLiteral("Выполнить"), QKeySequence(Qt::Key_F9), this, &TDlg_fsEditor::commandExecute);
    script->addSeparator();
    actInputData = script->addAction(QStringLiteral("Входные данные"));
    actInputData->setCheckable(true);
    connect(actInputData, &QAction::toggled, GB_InputData, &QWidget::setVisible);
    QMenu* word = bar->addMenu(QStringLiteral("Word"));
    actWordOpen = word->addAction(QStringLiteral("Открыть документ"), this, &TDlg_fsEditor::openWordDocument);
    actWordClose = word->addAction(QStringLiteral("Закрыть документ"));
    actWordClose->setEnabled(false);
    QMenu* panel = bar->addMenu(QStringLiteral("Панель сообщений"));
    actPanelHide = panel->addAction(QStringLiteral("Скрыть"), this, [this] { showPanel(false); });
    actPanelShow = panel->addAction(QStringLiteral("Показать"), this, [this] { showPanel(true); });
    actPanelAuto = panel->addAction(QStringLiteral("Авторежим визуализации"));
    actPanelAuto->setCheckable(true);
    connect(actPanelAuto, &QAction::triggered, this, [this](bool checked) { showPanel(!checked); });
    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    actHelp = help->addAction(QStringLiteral("Help"), QKeySequence(Qt::Key_F1), this, &TDlg_fsEditor::commandHelp);
    // The menu shortcuts work while the window is active, also from the text area.
    for (QAction* a : {actNew, actOpen, actSave, actSaveAs, actCheck, actExec, actHelp}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
}

QString TDlg_fsEditor::scriptsFolder() const
{
    // The program folder with a trailing separator, followed by the scripts subfolder.
    return Dir_WithSlash(host_.settings().programFolder) + host_.settings().scriptsSubfolder;
}

void TDlg_fsEditor::setModified(bool value)
{
    modified_ = value;
    Label_YesModify->setHidden(!value);
}

void TDlg_fsEditor::setFileName(const QString& path)
{
    // The name is trimmed. An empty name shows "..." and sends commandSave to Save As.
    fileName_ = Trim(path);
    Label_FileName->setText(fileName_.isEmpty() ? QStringLiteral("...") : fileName_);
}

void TDlg_fsEditor::load(const QString& pathIn, const QString* initialText, const MessageLines* messages)
{
    // The dialog folder starts at the scripts folder and moves to the given file's folder only
    // when that folder exists.
    dialogFolder_ = scriptsFolder();
    const QString path = Trim(pathIn);
    if (!path.isEmpty()) {
        setFileName(path);
        if (Dir_Exists(File_FolderPart(path)))
            dialogFolder_ = File_FolderPart(path);
        // A bare name with no folder part is looked up in the scripts folder.
        const QString file = File_FolderPart(path).isEmpty() ? scriptsFolder() + path : path;
        QStringList lines;
        // If the file is missing or cannot be read, the initial text is used instead. With
        // neither, the editor keeps its current text.
        if (QFileInfo(file).isFile() && readScriptText(file, lines))
            fsSyntMemo->setLines(lines);
        else if (initialText)
            fsSyntMemo->setText(*initialText);
    } else if (initialText) {
        fsSyntMemo->setText(*initialText);
    }
    // The given message lines are appended to the panel's own lines.
    if (messages) {
        for (const QString& line : messages->lines())
            Panel_Msg_Main->lines().append(line);
    }
    fsSyntMemo->placeCaret(1, 1);
    // Setting the text marked the script modified through textChanged, so the flag is cleared last
    // and a freshly loaded script counts as unchanged.
    setModified(false);
}

void TDlg_fsEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Maximised once, shortly after it first opens.
    if (!maximisedOnce_) {
        maximisedOnce_ = true;
        QTimer::singleShot(100, this, [this] { setWindowState(windowState() | Qt::WindowMaximized); });
    }
}

bool TDlg_fsEditor::askContinueWhenModified()
{
    // True when nothing is modified or the user confirms.
    return !modified_ || uiServices().confirm(QStringLiteral("Внимание!\nСкрипт был изменен. Продолжить ?"));
}

void TDlg_fsEditor::commandNew()
{
    if (!askContinueWhenModified())
        return;
    QStringList lines;
    // The selected language's template replaces the text. fileName_ is kept, so a later Save
    // writes under the previous file's name.
    Lang_Template(&lines, cbListLangs->currentIndex(), QString());
    fsSyntMemo->setLines(lines);
    fsSyntMemo->placeCaret(1, 1);
    setModified(false);
}

void TDlg_fsEditor::commandOpen()
{
    if (!askContinueWhenModified())
        return;
    // A non-native dialog opens in the scripts folder with the selected language's filter
    // preselected.
    QFileDialog dialog(this, QStringLiteral("Открыть"), scriptsFolder());
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("pas"));
    dialog.setNameFilters(Editor_ScriptFilters());
    const int lang = cbListLangs->currentIndex();
    if (lang >= 0)
        dialog.selectNameFilter(Editor_ScriptFilters().value(lang));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QStringList lines;
    // A file that cannot be read leaves the text, the file name and the language selector
    // unchanged.
    if (!readScriptText(path, lines)) {
        uiServices().messageBox(QStringLiteral("Ошибка"));
        return;
    }
    setFileName(path);
    fsSyntMemo->setLines(lines);
    fsSyntMemo->placeCaret(1, 1);
    // The selector follows the file's language; the highlighting is left as it was.
    {
        const QSignalBlocker block(cbListLangs);
        cbListLangs->setCurrentIndex(Lang_FromFileName(path));
    }
    setModified(false);
}

QString TDlg_fsEditor::saveFolder() const
{
    // The current file's folder when it exists; otherwise the scripts folder.
    const QString folder = Trim(File_FolderPart(fileName_));
    if (folder.isEmpty() || !Dir_Exists(folder))
        return scriptsFolder();
    return folder;
}

bool TDlg_fsEditor::writeTo(const QString& path)
{
    // Written by the ANSI rule with every line ended by CR LF. The modified flag is cleared only
    // when the write succeeds.
    if (!saveAnsiTextFile(path, joinLines(fsSyntMemo->lines()))) {
        uiServices().messageBox(QStringLiteral("Ошибка"));
        return false;
    }
    setModified(false);
    return true;
}

bool TDlg_fsEditor::commandSave()
{
    if (fileName_.isEmpty())
        return commandSaveAs();
    const QString folder = saveFolder();
    if (!Dir_Exists(folder)) {
        uiServices().messageBox(QStringLiteral("Ошибка"));
        return false;
    }
    // Only the file-name part is joined to saveFolder(). When the original folder is gone, the
    // file lands in the scripts folder while fileName_ keeps the old path.
    return writeTo(Dir_WithSlash(folder) + QFileInfo(fileName_).fileName());
}

bool TDlg_fsEditor::commandSaveAs()
{
    const QString folder = saveFolder();
    if (!Dir_Exists(folder)) {
        uiServices().messageBox(QStringLiteral("Ошибка"));
        return false;
    }
    QFileDialog dialog(this, QStringLiteral("Сохранить, как"), folder);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pas"));
    dialog.setNameFilters(Editor_ScriptFilters());
    // The current file name prefills the dialog.
    if (!fileName_.isEmpty())
        dialog.selectFile(QFileInfo(fileName_).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The chosen path becomes the file name before the write, so it stays even if the write fails.
    setFileName(dialog.selectedFiles().first());
    return writeTo(fileName_);
}

void TDlg_fsEditor::handToHost()
{
    const QStringList lines = fsSyntMemo->lines();
    // Before each compile or run, the host is given the editor's lines, the panel's message lines
    // and the file name.
    host_.Host_SetScriptLines(&lines);
    host_.setMessageLines(&Panel_Msg_Main->lines());
    host_.Host_SetScriptFile(fileName_);
    // A hot key run from the main window meanwhile leaves the host in its own mode: take it back.
    host_.setDebugMode(true);
    MessagePanel* panel = Panel_Msg_Main;
    // Each message from the host schedules the panel to select its last line.
    host_.setMessageCallback([panel](int) { panel->selectLastSoon(); });
}

// The host reports the compile error's place; the caret goes there, clamped to the text.
void TDlg_fsEditor::showHostError()
{
    const CompileReport& report = host_.compileReport();
    fsSyntMemo->selectAll(false);
    // std::max keeps the line and column at 1 or above when the report gives none.
    fsSyntMemo->placeCaret(std::max(1, report.line), std::max(1, report.column));
    fsSyntMemo->markErrorLine(fsSyntMemo->caretLine());
    uiServices().messageBox(QStringLiteral("Error in ") + report.text);
}

// The engine names the statement that was executing ("line:column", and its unit when that is an
// included one): the caret goes there when it is in this text, and one box names place and error.
void TDlg_fsEditor::showRunTimeError(const QString& message)
{
    const TfsScript& program = host_.program();
    const QString pos = Trim(program.RunErrorPos);
    const QString unit = Trim(program.RunErrorUnit);
    if (unit.isEmpty() && !pos.isEmpty()) {
        bool okLine = false, okColumn = false;
        const int line = pos.section(u':', 0, 0).toInt(&okLine);
        const int column = pos.section(u':', 1, 1).toInt(&okColumn);
        if (okLine) {
            fsSyntMemo->selectAll(false);
            fsSyntMemo->placeCaret(line, okColumn ? column : 1);
            fsSyntMemo->markErrorLine(fsSyntMemo->caretLine());
        }
    }
    QString place = pos;
    if (!unit.isEmpty())
        place = unit + (pos.isEmpty() ? QString() : u':' + pos);
    uiServices().messageBox(QStringLiteral("Error in ")
                            + (place.isEmpty() ? message : place + QStringLiteral(" -> ") + message));
}

// As the headless runner words them: "line:column: warning: text" (an included unit's name first), and
// the note on a missing or unknown "#language" line at 1:1 (a note beside a compile error).
void TDlg_fsEditor::listWarnings(bool compiled)
{
    MessageLines& out = Panel_Msg_Main->lines();
    const QString note = Lang_ScriptNote(fileName_, fsSyntMemo->lines());
    if (!note.isEmpty())
        out.append(QStringLiteral("1:1: ") + (compiled ? QStringLiteral("warning: ") : QStringLiteral("note: "))
                   + note);
    if (!compiled) {
        Panel_Msg_Main->selectLast();
        return;
    }
    for (const TfsWarning& w : host_.program().Warnings) {
        // Example: unit "U", pos "4:2" and message "m" give "U:4:2: warning: m"; with neither unit
        // nor pos the line is just "warning: m".
        const QString place = w.Unit.isEmpty() ? w.Pos : w.Unit + (w.Pos.isEmpty() ? QString() : u':' + w.Pos);
        out.append((place.isEmpty() ? QString() : place + QStringLiteral(": ")) + QStringLiteral("warning: ") + w.Msg);
    }
    Panel_Msg_Main->selectLast();
}

bool TDlg_fsEditor::commandCheck()
{
    // Nothing starts while the host is already running a script; the check then reports false.
    if (host_.running())
        return false;
    uiServices().processEvents();
    // The caret is remembered so that a successful check puts it back where the user was.
    const int line = fsSyntMemo->caretLine();
    const int column = fsSyntMemo->caretColumn();
    handToHost();
    // The marker from an earlier error is removed before recompiling; a failure sets a new one at
    // the error.
    fsSyntMemo->clearErrorLine();
    const bool ok = host_.Host_Recompile();
    if (ok) {
        listWarnings(true);
        fsSyntMemo->selectAll(false);
        fsSyntMemo->placeCaret(line, column);
        uiServices().messageBox(QStringLiteral("Ok"));
    } else {
        listWarnings(false);
        showHostError();
    }
    fsSyntMemo->setFocus();
    return ok;
}

bool TDlg_fsEditor::commandExecute()
{
    if (host_.running())
        return false;
    uiServices().processEvents();
    // The panel's detail box is emptied for the new run.
    Panel_Msg_Main->detail()->clear();
    const int line = fsSyntMemo->caretLine();
    const int column = fsSyntMemo->caretColumn();
    handToHost();
    const bool autoMode = actPanelAuto->isChecked();
    // In auto mode the panel is shown only while the run lasts.
    if (autoMode)
        showPanel(true);
    // The input text is kept so it can be put back after the run when AutoRestore is checked.
    const QString input = Memo_InputData->toPlainText();
    fsSyntMemo->clearErrorLine();
    bool ok = false;
    QString raised;
    bool runTimeError = false;
    {
        // The run status scope exists only when a RunStatus was given. It is named by the file, or
        // by the window title when there is none, and it ends after the panel has settled.
        std::optional<RunStatus::Scope> running;
        if (runStatus_)
            running.emplace(*runStatus_, fileName_.isEmpty() ? windowTitle() : fileName_);
        try {
            ok = host_.Host_CompileAndExecute(cb_YesVarGlobsSave->isChecked());
        } catch (const ScriptError& e) {
            raised = e.message();
            // host_.compiled() separates a throw during the run from one during compiling. Only a
            // run-time throw is placed at the engine's error position.
            runTimeError = host_.compiled();
        } catch (const std::exception& e) {
            raised = QString::fromUtf8(e.what());
            runTimeError = host_.compiled();
        }
        Panel_Msg_Main->settle();
    }
    if (autoMode)
        showPanel(false);
    if (cb_AutoRestore->isChecked())
        Memo_InputData->setPlainText(input);
    // A clean run restores the caret. A run-time throw is placed by showRunTimeError, any other
    // throw is shown as text, and a failure with no throw is the compile error the host reported.
    if (ok && raised.isEmpty()) {
        fsSyntMemo->selectAll(false);
        fsSyntMemo->placeCaret(line, column);
    } else if (runTimeError) {
        showRunTimeError(raised);
    } else if (!raised.isEmpty()) {
        uiServices().messageBox(QStringLiteral("Error in ") + raised);
    } else {
        showHostError();
    }
    fsSyntMemo->setFocus();
    return ok && raised.isEmpty();
}

void TDlg_fsEditor::commandHelp()
{
    // The help file name is taken relative to the program folder.
    Document_Open(Dir_WithSlash(host_.settings().programFolder) + host_.settings().helpFile, true);
}

void TDlg_fsEditor::showPanel(bool show)
{
    Panel_Msg_Main->setVisible(show);
}

// No word processor is driven: the chosen document is opened with the desktop's default application.
void TDlg_fsEditor::openWordDocument()
{
    QFileDialog dialog(this, QStringLiteral("Открыть документ"), scriptsFolder());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("DOCX"));
    dialog.setNameFilters(
        {QStringLiteral("*.*"), QStringLiteral("*.docx"), QStringLiteral("*.docm"), QStringLiteral("*.doc")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Document_Open(dialog.selectedFiles().first(), true);
}

void TDlg_fsEditor::done(int result)
{
    if (result == QDialog::Accepted) {
        // OK saves a modified script, through Save As when it has no name. The result is true even
        // if that save is cancelled or fails.
        if (modified_)
            commandSave();
        closeResult_ = true;
    } else {
        closeResult_ = false;
        // Cancel with changes offers to save through Save As; the result is true only when that
        // save succeeds.
        if (modified_ && uiServices().confirm(QStringLiteral("Скрипт был изменен! Может его надо сохранить?")))
            closeResult_ = commandSaveAs();
    }
    // The dialog closes in every case, whatever the save did.
    QDialog::done(result);
}

bool Editor_Open(ScriptHost& host, const QString& path, const QString* initialText, const MessageLines* messages,
                 QWidget* parent, RunStatus* runStatus)
{
    // Debug mode is switched on and any earlier callback is cleared before the editor exists.
    host.setDebugMode(true);
    host.setMessageCallback(nullptr);
    bool result = false;
    {
        TDlg_fsEditor editor(host, parent);
        editor.setRunStatus(runStatus);
        editor.load(path, initialText, messages);
        MessagePanel* panel = editor.Panel_Msg_Main;
        // The callback captures the panel, which is destroyed with the editor at the end of this
        // block, so it is removed right after exec.
        host.setMessageCallback([panel](int) { panel->selectLastSoon(); });
        editor.exec();
        result = editor.closeResult();
        host.setMessageCallback(nullptr);
        // The host's message lines are detached only while they still point to this panel, so
        // lines set by others are left alone.
        if (host.messageLines() == &panel->lines())
            host.setMessageLines(nullptr);
    }
    host.setDebugMode(false);
    try {
        // After the editor has gone, debug mode ends and Host_DbConnect(false) is called. An
        // exception from it does not change the result.
        host.Host_DbConnect(false);
    } catch (const std::exception&) {
        // A database that fails to disconnect is left to the next run's clean-up.
    }
    return result;
}

} // namespace ormivex
