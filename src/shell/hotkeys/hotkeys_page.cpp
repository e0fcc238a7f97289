// The hot key page (see hotkeys_page.h).
#include "shell/hotkeys/hotkeys_page.h"

#include "engine/script.h"
#include "platform/ini_file.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"
#include "shell/hotkeys/hotkey_dialog.h"
#include "shell/hotkeys/hotkey_text.h"
#include "shell/hotkeys/x11_hotkeys.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ormivex {

HotKeysPage::HotKeysPage(const QString& programFolder, QWidget* parent)
    : QWidget(parent), programFolder_(programFolder), stopKey_(defaultStopKey())
{
    auto* box = new QGroupBox(QStringLiteral("Горячие клавиши: "), this);
    cb_YesHotKey = new QCheckBox(QStringLiteral("Разрешить"), box);
    cb_YesHotKey->setObjectName(QStringLiteral("cb_YesHotKey"));
    List_HotKeys = new QListWidget(box);
    List_HotKeys->setObjectName(QStringLiteral("List_HotKeys"));
    List_HotKeys->setContextMenuPolicy(Qt::CustomContextMenu);
    List_HotKeys_Id = new QListWidget(box);
    List_HotKeys_Id->setObjectName(QStringLiteral("List_HotKeys_Id"));
    // The width leaves room for ten digits plus 16 pixels of margin.
    List_HotKeys_Id->setFixedWidth(List_HotKeys_Id->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
    // This column only mirrors List_HotKeys row by row, and the currentRowChanged handler below
    // drives its selection, so it takes no focus.
    List_HotKeys_Id->setFocusPolicy(Qt::NoFocus);
    re_HotKey = new QPlainTextEdit(box);
    re_HotKey->setObjectName(QStringLiteral("re_HotKey"));
    re_HotKey->setReadOnly(true);
    re_HotKey->setMaximumHeight(90);
    Edit_StopKey = new QLineEdit(box);
    Edit_StopKey->setObjectName(QStringLiteral("Edit_StopKey"));
    Label_StopKey = new QLabel(box);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(4);
    lists->addWidget(List_HotKeys, 1);
    lists->addWidget(List_HotKeys_Id);
    auto* stopRow = new QHBoxLayout;
    auto* stopLabel = new QLabel(QStringLiteral("Остановка скрипта: "), box);
    stopLabel->setBuddy(Edit_StopKey);
    Edit_StopKey->setToolTip(QStringLiteral("Клавиши, которые останавливают выполняемый скрипт"));
    stopRow->addWidget(stopLabel);
    stopRow->addWidget(Edit_StopKey);
    stopRow->addWidget(Label_StopKey, 1);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(cb_YesHotKey);
    inner->addLayout(lists, 1);
    inner->addWidget(re_HotKey);
    inner->addLayout(stopRow);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(box);

    pm_ListHotKeys = new QMenu(this);
    pm_ListHotKeys->setObjectName(QStringLiteral("pm_ListHotKeys"));
    pm_ListHotKeys->addAction(QStringLiteral("Выполнить"), this, &HotKeysPage::commandExecute);
    pm_ListHotKeys->addSeparator();
    pm_ListHotKeys->addAction(QStringLiteral("Редактировать"), this, &HotKeysPage::commandEdit);
    pm_ListHotKeys->addSeparator();
    pm_ListHotKeys->addAction(QStringLiteral("Добавить"), this, &HotKeysPage::commandAdd);
    pm_ListHotKeys->addSeparator();
    pm_ListHotKeys->addAction(QStringLiteral("Удалить"), this, &HotKeysPage::commandDelete);
    pm_ListHotKeys->addSeparator();
    pm_ListHotKeys->addAction(QStringLiteral("Деактивировать горячие клавиши"), this, [this] { HotKeys_Deactivate(); });
    pm_ListHotKeys->addSeparator();
    pm_ListHotKeys->addAction(QStringLiteral("Активировать горячие клавиши"), this, [this] { HotKeys_Activate(); });

    // The menu pops up at the click point, which is mapped from viewport coordinates to screen
    // coordinates.
    connect(List_HotKeys, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pm_ListHotKeys->popup(List_HotKeys->viewport()->mapToGlobal(pos)); });
    // The permission is written at once on each click, not only when the window closes.
    connect(cb_YesHotKey, &QCheckBox::clicked, this, [this](bool checked) {
        Ini_WriteBool(settingsFile(), QStringLiteral("HotKeys"), QStringLiteral("Yes"), checked);
    });
    // Details are shown on a click, not on currentRowChanged, so moving the selection with the
    // keyboard leaves the detail box as it was.
    connect(List_HotKeys, &QListWidget::itemClicked, this, [this] { showDetails(); });
    connect(List_HotKeys, &QListWidget::itemDoubleClicked, this, [this] { commandEdit(); });
    // The identifier column follows the key list's row, keeping both lists aligned.
    connect(List_HotKeys, &QListWidget::currentRowChanged, this,
            [this](int row) { List_HotKeys_Id->setCurrentRow(row); });
    // refreshLists sets check states while it rebuilds the items, and each one fires itemChanged.
    // The refreshing_ guard keeps those calls from writing back into list_. The row check ignores
    // items with no matching line.
    connect(List_HotKeys, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = List_HotKeys->row(item);
        if (!refreshing_ && row >= 0 && row < list_.lines.size())
            list_.lines[row].checked = item->checkState() == Qt::Checked;
    });
    // editingFinished also fires when focus simply leaves an unchanged field. The comparison
    // avoids calling setStopKey then, because that releases the stop key and grabs it again.
    connect(Edit_StopKey, &QLineEdit::editingFinished, this, [this] {
        if (Trim(Edit_StopKey->text()) != stopKey_)
            setStopKey(Edit_StopKey->text());
    });

    // Presses reach us on the listener thread. One made while a run is in progress is refused there;
    // the rest are posted to this thread. The stop key asks the running script to stop at once.
    service_ = std::make_unique<X11HotKeys>(
        [this](quint32 id) {
            // busy() is an atomic read, so it can be asked on the listener thread. A press during
            // a run is dropped here and never queued.
            if (runStatus_.busy())
                return;
            // The queued call makes HotKeys_Press run on the page's thread, where the widgets and
            // list_ may be touched.
            QMetaObject::invokeMethod(
                this, [this, id] { HotKeys_Press(id); }, Qt::QueuedConnection);
        },
        [this] {
            // fsRequestStop is called straight from the listener thread, and only while a run is
            // marked in progress.
            if (runStatus_.busy())
                fsRequestStop();
        });
}

HotKeysPage::~HotKeysPage()
{
    // Destroying the service joins the listener thread first. After that, no callback can read
    // runStatus_ or queue a call to this page while it is being destroyed.
    service_.reset(); // stops the listener before the page goes
}

bool HotKeysPage::hotKeysAvailable() const
{
    return service_->available();
}

QString HotKeysPage::settingsFile() const
{
    return programFolder_ + QStringLiteral("Ormivex.ini");
}

QString HotKeysPage::listFile() const
{
    return programFolder_ + HotKeyList::fileName();
}

void HotKeysPage::readSettings()
{
    cb_YesHotKey->setChecked(Ini_ReadBool(settingsFile(), QStringLiteral("HotKeys"), QStringLiteral("Yes"), false));
    // The stored text defaults to defaultStopKey() when HotKeys/StopKey is absent.
    const QString stop =
        Ini_ReadText(settingsFile(), QStringLiteral("HotKeys"), QStringLiteral("StopKey"), defaultStopKey());
    // If the stored key cannot be parsed or grabbed, the default is tried next. Both attempts pass
    // store = false, so the settings file keeps what it had. When the stored key already is the
    // default, it is not tried a second time.
    if (!setStopKey(stop, false) && stop != defaultStopKey())
        setStopKey(defaultStopKey(), false);
}

void HotKeysPage::writeSettings()
{
    Ini_WriteBool(settingsFile(), QStringLiteral("HotKeys"), QStringLiteral("Yes"), cb_YesHotKey->isChecked());
}

bool HotKeysPage::setStopKey(const QString& keyText, bool store)
{
    const QString text = Trim(keyText);
    const HotKeyCombo combo = HotKey_ParseNamed(text);
    // Text that names no key never reaches the service. Otherwise the service first releases the
    // current stop key and then tries the new one.
    bool ok = combo.hasKey() && service_->setStopKey(combo.modifiers, combo.keyCode);
    if (ok) {
        stopKey_ = text;
        if (store)
            Ini_WriteText(settingsFile(), QStringLiteral("HotKeys"), QStringLiteral("StopKey"), text);
        Label_StopKey->clear();
    } else {
        // The old stop key was released by the attempt: take it back.
        if (!stopKey_.isEmpty()) {
            const HotKeyCombo old = HotKey_ParseNamed(stopKey_);
            service_->setStopKey(old.modifiers, old.keyCode);
        }
        // The "key unavailable" notice appears only when X11 is reachable. Without a display every
        // attempt fails, and the status-bar notice already explains why.
        Label_StopKey->setText(hotKeysAvailable() ? QStringLiteral("Клавиша недоступна") : QString());
    }
    // The field is reset to the key actually in force, so a rejected text is not left showing.
    Edit_StopKey->setText(stopKey_);
    return ok;
}

void HotKeysPage::HotKeys_Load()
{
    list_.load(listFile());
    refreshLists();
}

int HotKeysPage::HotKeys_Activate()
{
    // noticeGiven_ limits the missing-X11 message to the first activation, however often
    // activation is repeated.
    if (!hotKeysAvailable() && !noticeGiven_) {
        noticeGiven_ = true;
        emit statusMessage(QStringLiteral("Глобальные горячие клавиши работают только в сеансе X11: "
                                          "здесь их нет, остальное работает"));
    }
    const int n = list_.activate(*service_);
    refreshLists();
    QCoreApplication::processEvents();
    return n;
}

int HotKeysPage::HotKeys_Deactivate()
{
    const int n = list_.deactivate(*service_);
    refreshLists();
    return n;
}

void HotKeysPage::HotKeys_Save()
{
    list_.save(listFile());
}

void HotKeysPage::HotKeys_Press(quint32 id)
{
    // The permission is checked at press time. Unchecking the box mutes the keys without releasing
    // their grabs.
    if (!cb_YesHotKey->isChecked())
        return;
    const QString script = list_.scriptForPress(id);
    // An empty path means no line answers this id. runScript may be unset, in which case the press
    // is ignored.
    if (!script.isEmpty() && runScript)
        runScript(script);
}

int HotKeysPage::currentRow() const
{
    const int row = List_HotKeys->currentRow();
    // The widget's row is accepted only while list_ still has that line; any other row gives -1,
    // which every caller treats as no selection.
    return row >= 0 && row < list_.lines.size() ? row : -1;
}

void HotKeysPage::refreshLists()
{
    refreshing_ = true;
    // The row is read before clear(), because clear() resets the current row.
    const int row = List_HotKeys->currentRow();
    List_HotKeys->clear();
    List_HotKeys_Id->clear();
    for (const HotKeyLine& line : list_.lines) {
        auto* item = new QListWidgetItem(line.text, List_HotKeys);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(line.checked ? Qt::Checked : Qt::Unchecked);
        List_HotKeys_Id->addItem(line.id);
    }
    // After the last line is deleted, the old row is out of range, and the list is left with no
    // current row.
    if (row >= 0 && row < List_HotKeys->count())
        List_HotKeys->setCurrentRow(row);
    refreshing_ = false;
}

void HotKeysPage::showDetails()
{
    re_HotKey->clear();
    // currentRow() rather than the widget's row keeps details(row) within the bounds of
    // list_.lines.
    const int row = currentRow();
    if (row >= 0)
        re_HotKey->setPlainText(list_.details(row).join(u'\n'));
}

void HotKeysPage::commandExecute()
{
    if (executeSelected)
        executeSelected();
}

void HotKeysPage::commandEdit()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The dialog starts with the line's current key text and script path and edits them in place.
    // Cancelling leaves the line untouched.
    QString key = HotKey_Field1(list_.lines[row].text);
    QString script = HotKey_Field2(list_.lines[row].text);
    if (!TDlg_HotKey::Execute(key, script, this))
        return;
    list_.replace(row, key, script);
    refreshLists();
}

void HotKeysPage::commandAdd()
{
    QString key, script;
    if (!TDlg_HotKey::Execute(key, script, this))
        return;
    list_.append(key, script);
    refreshLists();
}

void HotKeysPage::commandDelete()
{
    const int row = currentRow();
    if (row < 0 || !uiServices().confirm(QStringLiteral("Удалить строку ?")))
        return;
    // The details shown belonged to the removed line, so the box is cleared after the rebuild.
    list_.remove(row);
    refreshLists();
    re_HotKey->clear();
}

} // namespace ormivex
