// Scripts that build their own windows, run on real Qt widgets (offscreen): forms with controls in all
// four languages, events fired by real clicks and keys, by-reference event arguments, timers, canvases
// and bitmaps, message dialogs, and the cleanup of many controls.
#include "../shell_fixture.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QDateTimeEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <map>

#include "engine/script.h"
#include "engine/sys_functions.h"
#include "engine/visual_classes.h"
#include "shell/forms/controls.h"
#include "shell/forms/forms_backend.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// Google Test picks these overloads to print QString and QStringList values in failure messages,
// so a list shows as [a|b|c] instead of raw bytes.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}

using namespace ormivex;
using namespace ormivex::test;

namespace {

// Global environment registered once for the whole test binary; it runs the shell environment's
// setup first and then installs the forms backend, so every test below has script forms backed by
// real widgets.
class FormsEnvironment : public ShellEnvironment {
public:
    void SetUp() override
    {
        ShellEnvironment::SetUp();
        // Comes after the base setup, so the backend is installed into an environment that is
        // already prepared.
        forms::installFormsBackend();
    }
};

::testing::Environment* const formsEnvironment = ::testing::AddGlobalTestEnvironment(new FormsEnvironment);

// Fixture that compiles and runs one script at a time and collects what it prints. A test usually
// arms whenModal before calling run, because run blocks inside the script's ShowModal and only a
// timer can act on the form from there.
class Forms : public ::testing::Test {
protected:
    void SetUp() override
    {
        fsRegisterBuiltinModules();
        // Each test's script resolves names through the global unit, so the built-in modules
        // registered just before are visible to it.
        script.SetParent(fsGlobalUnit());
    }
    // Clearing after each test drops the script's registered methods and state, so nothing carries
    // over to the next test.
    void TearDown() override { script.Clear(); }

    // Compiles and runs; the compile error ("pos message"), the run-time error, or "".
    QString run(const QString& language, const QString& text)
    {
        // Clearing first lets one test call run several times: Print and the constants are
        // registered again on an empty script each time.
        script.Clear();
        script.AddMethod(QStringLiteral("procedure Print(v: Variant)"),
                         [this](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                             // Appends in call order, so a test can compare the whole sequence.
                             // Null values print as "" through toText.
                             printed << args[0].toText();
                             return Variant();
                         });
        // Each entry of consts becomes a String constant, so a script can refer to a host path
        // such as OutFile or Folder by name.
        for (auto it = consts.cbegin(); it != consts.cend(); ++it)
            script.AddConst(it.key(), QStringLiteral("String"), Variant(it.value()));
        script.SyntaxType = language;
        script.Lines = text.split(u'\n');
        // Guard that deletes a poll timer still pending when run returns on any path, including a
        // compile error or an exception. If the timer already fired, deleteLater has cleared the
        // QPointer and the delete does nothing, so a poll that never found its dialog cannot act
        // during a later run.
        struct DropPoll {
            QPointer<QTimer>& poll;
            ~DropPoll() { delete poll.data(); }
        } dropPoll{poll_};
        // A failed compile returns early with "pos message", and the guard still deletes a pending
        // poll.
        if (!script.Compile())
            return script.ErrorPos + u' ' + script.ErrorMsg;
        try {
            // Blocks while the script runs, including any modal loop it starts. Event handlers and
            // whenModal steps run inside this call.
            script.Execute();
        } catch (const ScriptError& e) {
            // A run-time error becomes the return value, so a test checks success by comparing the
            // result with an empty string.
            return e.message();
        }
        return QString();
    }

    // Runs `steps` on the script's modal form once it shows; a form still open after them is closed
    // (and the test fails).
    void whenModal(std::function<void(QDialog*)> steps)
    {
        // The timer is created without a parent and kept in poll_, so run's guard can delete it if
        // no modal form ever appears.
        auto* poll = new QTimer;
        poll_ = poll;
        poll->setInterval(5);
        // Polls every 5 ms from inside the script's modal loop and acts on the first visible modal
        // dialog only. Until one shows, each tick returns at once.
        QObject::connect(poll, &QTimer::timeout, poll, [poll, steps] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopping and scheduling deletion before the steps means they run once, even if they
            // spin the event loop; deletion also clears poll_, which
            // CommonDialogsRunTheRealQtDialogsAndReturnTheChoice uses to tell when a dialog has
            // been answered.
            poll->stop();
            poll->deleteLater();
            // The steps may close the form and let it be deleted, so the form is reached
            // afterwards only through this guard.
            QPointer<QDialog> guard(dialog);
            steps(dialog);
            // Gives the close and any pending events 20 ms to be processed before checking whether
            // the form is really gone.
            QTest::qWait(20);
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the form is still open after the steps";
                // Ending the dialog keeps a failing test from leaving ShowModal blocked forever.
                guard->done(0);
            }
        });
        poll->start();
    }

    // Returns the first descendant of type T, searching recursively. Only button types are matched
    // by their text; for any other type the text is ignored, so child<QLabel>(form, QString())
    // returns whichever label findChildren lists first.
    template <typename T>
    static T* child(QWidget* parent, const QString& text)
    {
        for (T* w : parent->findChildren<T*>()) {
            if constexpr (std::is_base_of_v<QAbstractButton, T>) {
                if (w->text() == text)
                    return w;
            } else {
                return w;
            }
        }
        // Records a failure and returns null; callers that dereference the result without an
        // ASSERT crash instead of failing cleanly.
        ADD_FAILURE() << "no " << T::staticMetaObject.className() << " " << text.toStdString();
        return nullptr;
    }

    // One script object per fixture, reused by every run of the test.
    TfsScript script;
    QStringList printed;
    QMap<QString, QString> consts;
    // Pending poll from the last whenModal; it reads null once that poll has fired and been
    // deleted.
    QPointer<QTimer> poll_;
};

// The same form in the four languages: a handler assigned by name, another by address.
struct LanguageCase {
    // Name passed as the script's SyntaxType.
    const char* language;
    const char* text;
};

// The same program in the four languages. Each one assigns Button1's handler by name as a string
// and CheckBox1's by address, and reaches Button1 again through the form by its Name property.
const LanguageCase kFourControls[] = {
    {"PascalScript", R"(var
  Form1: TForm;
  Button1, OkButton: TButton;
  Label1: TLabel;
  Edit1: TEdit;
  ListBox1: TListBox;
  CheckBox1: TCheckBox;
  clicks: Integer;
  Found: Variant;

procedure Button1Click(Sender: TObject);
begin
  clicks := clicks + 1;
  Label1.Caption := 'clicked ' + IntToStr(clicks);
  ListBox1.Items.Add(Edit1.Text);
end;

procedure CheckBox1Click(Sender: TObject);
begin
  if CheckBox1.Checked then
    Label1.Caption := Label1.Caption + ' checked';
end;

begin
  Form1 := TForm.Create(nil);
  Form1.Caption := 'Four controls';
  Button1 := TButton.Create(Form1);
  Button1.Name := 'Button1';
  Button1.Parent := Form1;
  Button1.Caption := 'Add';
  Button1.SetBounds(8, 8, 75, 25);
  Label1 := TLabel.Create(Form1);
  Label1.Parent := Form1;
  Label1.Top := 40;
  Edit1 := TEdit.Create(Form1);
  Edit1.Parent := Form1;
  Edit1.Top := 60;
  ListBox1 := TListBox.Create(Form1);
  ListBox1.Parent := Form1;
  ListBox1.Top := 90;
  CheckBox1 := TCheckBox.Create(Form1);
  CheckBox1.Parent := Form1;
  CheckBox1.Caption := 'Mark';
  CheckBox1.Top := 190;
  OkButton := TButton.Create(Form1);
  OkButton.Parent := Form1;
  OkButton.Caption := 'OK';
  OkButton.ModalResult := mrOk;
  OkButton.Top := 215;
  Button1.OnClick := 'Button1Click';
  CheckBox1.OnClick := @CheckBox1Click;
  Print(Form1.ShowModal);
  Print(Label1.Caption);
  Print(ListBox1.Items.CommaText);
  Found := Form1;
  Print(Found.Button1.Caption);
  Form1.Free;
end.)"},
    {"C++Script", R"(TForm Form1;
TButton Button1;
TButton OkButton;
TLabel Label1;
TEdit Edit1;
TListBox ListBox1;
TCheckBox CheckBox1;
int clicks = 0;
Variant Found;

void Button1Click(TObject Sender)
{
  clicks = clicks + 1;
  Label1.Caption = "clicked " + IntToStr(clicks);
  ListBox1.Items.Add(Edit1.Text);
}

void CheckBox1Click(TObject Sender)
{
  if (CheckBox1.Checked)
    Label1.Caption = Label1.Caption + " checked";
}

{
  Form1 = new TForm(nil);
  Form1.Caption = "Four controls";
  Button1 = new TButton(Form1);
  Button1.Name = "Button1";
  Button1.Parent = Form1;
  Button1.Caption = "Add";
  Button1.SetBounds(8, 8, 75, 25);
  Label1 = new TLabel(Form1);
  Label1.Parent = Form1;
  Label1.Top = 40;
  Edit1 = new TEdit(Form1);
  Edit1.Parent = Form1;
  Edit1.Top = 60;
  ListBox1 = new TListBox(Form1);
  ListBox1.Parent = Form1;
  ListBox1.Top = 90;
  CheckBox1 = new TCheckBox(Form1);
  CheckBox1.Parent = Form1;
  CheckBox1.Caption = "Mark";
  CheckBox1.Top = 190;
  OkButton = new TButton(Form1);
  OkButton.Parent = Form1;
  OkButton.Caption = "OK";
  OkButton.ModalResult = mrOk;
  OkButton.Top = 215;
  Button1.OnClick = "Button1Click";
  CheckBox1.OnClick = &CheckBox1Click;
  Print(Form1.ShowModal);
  Print(Label1.Caption);
  Print(ListBox1.Items.CommaText);
  Found = Form1;
  Print(Found.Button1.Caption);
  Form1.Free;
})"},
    {"JScript", R"(var Form1, Button1, OkButton, Label1, Edit1, ListBox1, CheckBox1, Found;
var clicks = 0;

function Button1Click(Sender)
{
  clicks = clicks + 1;
  Label1.Caption = "clicked " + IntToStr(clicks);
  ListBox1.Items.Add(Edit1.Text);
}

function CheckBox1Click(Sender)
{
  if (CheckBox1.Checked)
    Label1.Caption = Label1.Caption + " checked";
}

Form1 = new TForm(nil);
Form1.Caption = "Four controls";
Button1 = new TButton(Form1);
Button1.Name = "Button1";
Button1.Parent = Form1;
Button1.Caption = "Add";
Button1.SetBounds(8, 8, 75, 25);
Label1 = new TLabel(Form1);
Label1.Parent = Form1;
Label1.Top = 40;
Edit1 = new TEdit(Form1);
Edit1.Parent = Form1;
Edit1.Top = 60;
ListBox1 = new TListBox(Form1);
ListBox1.Parent = Form1;
ListBox1.Top = 90;
CheckBox1 = new TCheckBox(Form1);
CheckBox1.Parent = Form1;
CheckBox1.Caption = "Mark";
CheckBox1.Top = 190;
OkButton = new TButton(Form1);
OkButton.Parent = Form1;
OkButton.Caption = "OK";
OkButton.ModalResult = mrOk;
OkButton.Top = 215;
Button1.OnClick = "Button1Click";
CheckBox1.OnClick = &CheckBox1Click;
Print(Form1.ShowModal);
Print(Label1.Caption);
Print(ListBox1.Items.CommaText);
Found = Form1;
Print(Found.Button1.Caption);
Form1.Free;
)"},
    {"BasicScript", R"(Dim Form1, Button1, OkButton, Label1, Edit1, ListBox1, CheckBox1, Found
Dim clicks
clicks = 0

Sub Button1Click(Sender)
  clicks = clicks + 1
  Label1.Caption = "clicked " & IntToStr(clicks)
  ListBox1.Items.Add(Edit1.Text)
End Sub

Sub CheckBox1Click(Sender)
  If CheckBox1.Checked Then
    Label1.Caption = Label1.Caption & " checked"
  End If
End Sub

Form1 = New TForm(nil)
Form1.Caption = "Four controls"
Button1 = New TButton(Form1)
Button1.Name = "Button1"
Button1.Parent = Form1
Button1.Caption = "Add"
Button1.SetBounds(8, 8, 75, 25)
Label1 = New TLabel(Form1)
Label1.Parent = Form1
Label1.Top = 40
Edit1 = New TEdit(Form1)
Edit1.Parent = Form1
Edit1.Top = 60
ListBox1 = New TListBox(Form1)
ListBox1.Parent = Form1
ListBox1.Top = 90
CheckBox1 = New TCheckBox(Form1)
CheckBox1.Parent = Form1
CheckBox1.Caption = "Mark"
CheckBox1.Top = 190
OkButton = New TButton(Form1)
OkButton.Parent = Form1
OkButton.Caption = "OK"
OkButton.ModalResult = mrOk
OkButton.Top = 215
Button1.OnClick = "Button1Click"
CheckBox1.OnClick = AddressOf CheckBox1Click
Print(Form1.ShowModal)
Print(Label1.Caption)
Print(ListBox1.Items.CommaText)
Found = Form1
Print(Found.Button1.Caption)
Form1.Free
)"},
};

} // namespace

TEST_F(Forms, FourLanguagesBuildAFormWhoseHandlersRunOnRealClicks)
{
    // The count of live component objects is taken before the loop; after each language's
    // Form1.Free it must be the same, so freeing the form must also free every control it owns.
    const int before = forms::ComponentObject::liveCount();
    for (const LanguageCase& c : kFourControls) {
        printed.clear();
        QString caption;
        // Typing "abc" and clicking Add twice runs Button1Click twice: clicks becomes 2 and the
        // list gets "abc" twice. Clicking the check box near its left edge checks it and appends "
        // checked" to the label.
        whenModal([&](QDialog* form) {
            caption = form->windowTitle();
            auto* edit = child<QLineEdit>(form, QString());
            QTest::keyClicks(edit, QStringLiteral("abc"));
            QTest::mouseClick(child<QPushButton>(form, QStringLiteral("Add")), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(form, QStringLiteral("Add")), Qt::LeftButton);
            auto* check = child<QCheckBox>(form, QStringLiteral("Mark"));
            // Clicks at x=4, half-way down, so the click lands on the box part of the check box.
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
            EXPECT_EQ(child<QLabel>(form, QString())->text(), QStringLiteral("clicked 2 checked")) << c.language;
            // OK has ModalResult mrOk, so ShowModal returns and the script prints "1".
            QTest::mouseClick(child<QPushButton>(form, QStringLiteral("OK")), Qt::LeftButton);
        });
        EXPECT_EQ(run(QString::fromLatin1(c.language), QString::fromUtf8(c.text)), QString()) << c.language;
        EXPECT_EQ(caption, QStringLiteral("Four controls")) << c.language;
        // Printed in order: ShowModal's result, the label, the list as comma text, and
        // Found.Button1.Caption, which is found by the control's Name.
        EXPECT_EQ(printed, QStringList({QStringLiteral("1"), QStringLiteral("clicked 2 checked"),
                                        QStringLiteral("abc,abc"), QStringLiteral("Add")}))
            << c.language;
        EXPECT_EQ(forms::ComponentObject::liveCount(), before) << c.language;
    }
}

TEST_F(Forms, CloseQueryKeepsTheFormOpenAndHandlersTakeFewerOrMoreParameters)
{
    QList<bool> visibleAfterClose;
    // Closes up to three times and stops as soon as the form is hidden. The first close is refused
    // by Query (asked=1), the second allowed (asked=2), so two states are recorded: {true, false}.
    whenModal([&](QDialog* form) {
        for (int i = 0; i < 3 && form->isVisible(); ++i) {
            form->close();
            // The close request has to be processed before visibility is read.
            QTest::qWait(1);
            visibleAfterClose << form->isVisible();
        }
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var
  f: TForm;
  asked: Integer;
procedure Query(Sender: TObject; var CanClose: Boolean);
begin
  asked := asked + 1;
  CanClose := asked >= 2;
end;
procedure Closing(Sender: TObject; var Action: TCloseAction);
begin
  Print('closing ' + IntToStr(Action));
end;
begin
  f := TForm.Create(nil);
  f.OnCloseQuery := @Query;
  f.OnClose := 'Closing';
  Print(f.ShowModal);
  Print(asked);
  f.Free;
end.)")),
              QString());
    EXPECT_EQ(visibleAfterClose, QList<bool>({true, false}));
    // Closing prints the Action value it receives; after that ShowModal's result is printed, and
    // then asked, which is 2.
    EXPECT_EQ(printed, QStringList({QStringLiteral("closing 1"), QStringLiteral("2"), QStringLiteral("2")}));

    // A close-query procedure with only Sender: nothing is copied back and the form closes; a click
    // procedure with more parameters than the event gives gets null for them; a procedure that sets
    // Action to caNone keeps the form open.
    printed.clear();
    // The first close asks OnlySender, which has no CanClose to copy back, so the query allows it,
    // but Closing sets caNone because allow is still false, so the form stays visible. Clicking Go
    // sets allow; the second close then succeeds.
    whenModal([&](QDialog* form) {
        form->close();
        QTest::qWait(1);
        EXPECT_TRUE(form->isVisible());
        QTest::mouseClick(child<QPushButton>(form, QStringLiteral("Go")), Qt::LeftButton);
        form->close();
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var
  f: TForm;
  b: TButton;
  allow: Boolean;
procedure OnlySender(Sender: TObject);
begin
  Print('query');
end;
procedure MoreParams(Sender: TObject; X, Y: Variant);
begin
  Print(IntToStr(VarType(X)) + IntToStr(VarType(Y)));
  Print(Sender = b);
  allow := True;
end;
procedure Closing(Sender: TObject; var Action: TCloseAction);
begin
  if not allow then Action := caNone;
end;
begin
  f := TForm.Create(nil);
  b := TButton.Create(f);
  b.Parent := f;
  b.Caption := 'Go';
  b.OnClick := 'MoreParams';
  f.OnCloseQuery := 'OnlySender';
  f.OnClose := @Closing;
  allow := False;
  Print(f.ShowModal);
  f.Free;
end.)")),
              QString());
    // "11" is the VarType of X followed by that of Y, both null because a click gives only Sender;
    // "True" shows Sender is the button. The second "query" comes from the final close, and
    // ShowModal then gives 2.
    EXPECT_EQ(printed, QStringList({QStringLiteral("query"), QStringLiteral("11"), QStringLiteral("True"),
                                    QStringLiteral("query"), QStringLiteral("2")}));

    // Assigning the name of an Integer variable as an event handler raises an error at run time;
    // the finally frees the form before the error reaches run.
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var f: TForm; n: Integer;
begin
  f := TForm.Create(nil);
  try
    f.OnShow := 'n';
  finally
    f.Free;
  end;
end.)")),
              QStringLiteral("Event handler must be a procedure"));
}

TEST_F(Forms, TimersFireWhileAFormIsShownAndIgnoreFiringsDuringTheirHandler)
{
    // Tick spins for 0.03/86400 of a day, that is 30 ms, while processing messages, so the 5 ms
    // timer comes due several times during one handler. deepest staying 1 shows those firings do
    // not re-enter Tick. The third tick disables the timer and sets ModalResult, so ShowModal
    // returns 1.
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var
  f: TForm;
  t: TTimer;
  ticks, depth, deepest: Integer;
procedure Tick(Sender: TObject);
var start: TDateTime;
begin
  depth := depth + 1;
  if depth > deepest then deepest := depth;
  start := Now;
  while Now - start < 0.03 / 86400 do
    Application.ProcessMessages;
  depth := depth - 1;
  ticks := ticks + 1;
  if ticks = 3 then
  begin
    t.Enabled := False;
    f.ModalResult := mrOk;
  end;
end;
begin
  f := TForm.Create(nil);
  t := TTimer.Create(f);
  t.Interval := 5;
  t.OnTimer := @Tick;
  Print(f.ShowModal);
  Print(ticks);
  Print(deepest);
  f.Free;
end.)")),
              QString());
    // ShowModal's result, then ticks, then deepest.
    EXPECT_EQ(printed, QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1")}));
}

TEST_F(Forms, KeyEventsGiveVirtualKeysAndShiftStatesAndTakeChangesBack)
{
    // The edit needs focus so the key clicks go through the form's key handling as real typing
    // would.
    whenModal([&](QDialog* form) {
        auto* edit = child<QLineEdit>(form, QString());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
        // Keypad 5 is typed into the text as "5".
        QTest::keyClick(edit, Qt::Key_5, Qt::KeypadModifier);
        // In the text, a becomes b through Press; x is set to #0 and dropped; Q's key is set to 0
        // in Down, so no character follows; and z is turned into y by the form's FormPress, which
        // sees keys first because KeyPreview is on.
        QTest::keyClicks(edit, QStringLiteral("axqz"));
        // Escape triggers c, whose Cancel is true, so ShowModal returns mrCancel and the script
        // prints "2".
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var
  f: TForm;
  e: TEdit;
  c: TButton;
procedure Down(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Print(IntToStr(Key) + ' ' + IntToStr(Shift));
  if Key = Ord('Q') then Key := 0;
end;
procedure Press(Sender: TObject; var Key: Char);
begin
  if Key = 'a' then Key := 'b';
  if Key = 'x' then Key := #0;
end;
procedure FormPress(Sender: TObject; var Key: Char);
begin
  if (Sender = f) and (Key = 'z') then Key := 'y';
end;
begin
  f := TForm.Create(nil);
  e := TEdit.Create(f);
  e.Parent := f;
  e.OnKeyDown := @Down;
  e.OnKeyPress := @Press;
  f.KeyPreview := True;
  f.OnKeyPress := @FormPress;
  c := TButton.Create(f);
  c.Parent := f;
  c.Top := 40;
  c.Cancel := True;
  c.ModalResult := mrCancel;
  Print(f.ShowModal);
  Print(e.Text);
  f.Free;
end.)")),
              QString());
    // Shift, then Return with Shift; Ctrl, Alt, then F5 with both; keypad 5, the letters (the form's
    // procedure, seeing keys first, turns z into y), Escape.
    EXPECT_EQ(printed, QStringList({QStringLiteral("16 1"), QStringLiteral("13 1"), QStringLiteral("17 4"),
                                    QStringLiteral("18 6"), QStringLiteral("116 6"), QStringLiteral("101 0"),
                                    QStringLiteral("65 0"), QStringLiteral("88 0"), QStringLiteral("81 0"),
                                    QStringLiteral("90 0"), QStringLiteral("27 0"), QStringLiteral("2"),
                                    QStringLiteral("5by")}));
}

TEST_F(Forms, BitmapCanvasDrawsTheExpectedPixels)
{
    // The temporary folder holds the saved image and is removed at the end of the test.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drawn.png"));
    // The script reads the file path as the constant OutFile.
    consts.insert(QStringLiteral("OutFile"), file);
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var b: TBitmap;
begin
  b := TBitmap.Create;
  b.Width := 20;
  b.Height := 10;
  b.Canvas.Brush.Color := clRed;
  b.Canvas.Pen.Color := clBlue;
  b.Canvas.Rectangle(0, 0, 10, 10);
  b.Canvas.Pixels[15, 5] := clLime;
  b.Canvas.Pen.Color := clBlack;
  b.Canvas.MoveTo(12, 0);
  b.Canvas.LineTo(12, 10);
  Print(b.Canvas.Pixels[0, 0]);
  Print(b.Canvas.Pixels[5, 5]);
  Print(b.Canvas.Pixels[9, 9]);
  Print(b.Canvas.Pixels[10, 5]);
  Print(b.Canvas.Pixels[15, 5] = clLime);
  b.SaveToFile(OutFile);
  // A size memory cannot sensibly hold is a script error, and the bitmap stays as it was.
  try
    b.Width := 100000;
    b.Height := 100000;
  except
    Print(ExceptionClassName + ': ' + ExceptionMessage);
  end;
  Print(IntToStr(b.Width) + ' x ' + IntToStr(b.Height) + ' ' + IntToStr(b.Canvas.Pixels[15, 5]));
  b.Free;
end.)")),
              QString());
    // Pixels give colours with blue in the high byte, so 0xFF0000 is blue and 0x0000FF red. The
    // rectangle from 0 to 10 has a blue pen border at 0 and 9 and a red inside at 5,5; 10,5 is
    // outside it and still white. In the last line the width reads 32768, the failing height
    // change leaves it at 10, and pixel 15,5 keeps the lime.
    EXPECT_EQ(printed,
              QStringList({QString::number(0xFF0000), QString::number(0x0000FF), QString::number(0xFF0000),
                           QString::number(0xFFFFFF), QStringLiteral("True"),
                           QStringLiteral("EOutOfMemory: Out of memory: a bitmap of 32768 x 32768 pixels is too large"),
                           QStringLiteral("32768 x 10 ") + QString::number(0x00FF00)}));
    // The file holds the same picture.
    const QImage saved(file);
    // In the saved image, Qt::green is the script's clLime. The vertical line at x=12 is black and
    // x=11 is still white.
    ASSERT_EQ(saved.size(), QSize(20, 10));
    EXPECT_EQ(saved.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(saved.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(saved.pixelColor(15, 5), QColor(Qt::green));
    EXPECT_EQ(saved.pixelColor(12, 4), QColor(Qt::black));
    EXPECT_EQ(saved.pixelColor(11, 4), QColor(Qt::white));
}

TEST_F(Forms, CanvasTextAndImagesReachTheBitmap)
{
    // TextOut with a yellow brush fills the text's cell, so its corner 2,3 is yellow and 1,3 just
    // outside stays white. Draw puts the 4x4 red bitmap at 40..43,20..23, and StretchDraw fills x
    // 0..19 and y 30..39.
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var b, c: TBitmap; x, y, inked: Integer;
begin
  b := TBitmap.Create;
  b.Width := 60;
  b.Height := 40;
  b.Canvas.Font.Color := clBlack;
  b.Canvas.Brush.Color := clYellow;
  b.Canvas.TextOut(2, 3, 'Hi');
  inked := 0;
  for x := 2 to 1 + b.Canvas.TextWidth('Hi') do
    for y := 3 to 2 + b.Canvas.TextHeight('Hi') do
      if b.Canvas.Pixels[x, y] <> clYellow then
        inked := inked + 1;
  Print(inked > 0);
  Print(b.Canvas.Pixels[2, 3] = clYellow);
  Print(b.Canvas.Pixels[1, 3] = clWhite);
  c := TBitmap.Create;
  c.Width := 4;
  c.Height := 4;
  c.Canvas.Brush.Color := clRed;
  c.Canvas.FillRect(0, 0, 4, 4);
  b.Canvas.Draw(40, 20, c);
  b.Canvas.StretchDraw(0, 30, 20, 40, c);
  Print(IntToStr(b.Canvas.Pixels[43, 23]) + ' ' + IntToStr(b.Canvas.Pixels[44, 23]) + ' ' +
        IntToStr(b.Canvas.Pixels[19, 39]) + ' ' + IntToStr(b.Canvas.Pixels[20, 39]));
  c.Free;
  b.Free;
end.)")),
              QString());
    // 255 is red and 16777215 white in these colour values: 43,23 and 19,39 are the last red
    // pixels, and 44,23 and 20,39 lie just outside.
    EXPECT_EQ(printed, QStringList({QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("True"),
                                    QStringLiteral("255 16777215 255 16777215")}));
}

TEST_F(Forms, MessageDialogAnswersThroughTheUiServices)
{
    // The expectations require the dialog's answer to be the No pressed here, and the dialog's
    // text to be recorded in answers.texts.
    DialogAnswers answers;
    answers.press(QMessageBox::No);
    EXPECT_EQ(run(QStringLiteral("JScript"),
                  QStringLiteral("Print(MessageDlg(\"Go on?\", mtConfirmation, mbYes + mbNo, 0) == mrNo);")),
              QString());
    // MessageDlg returns mrNo, so the comparison prints True.
    EXPECT_EQ(printed, QStringList({QStringLiteral("True")}));
    EXPECT_EQ(answers.texts, QStringList({QStringLiteral("Go on?")}));
}

TEST_F(Forms, ManyControlsCreatedAndFreedLeaveNothingBehind)
{
    const int before = forms::ComponentObject::liveCount();
    // The first loop frees each button itself. The second leaves 5000 buttons owned by f, and
    // f.Free must free them with the form.
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var f: TForm; b: TButton; i: Integer;
begin
  f := TForm.Create(nil);
  for i := 1 to 5000 do
  begin
    b := TButton.Create(f);
    b.Parent := f;
    b.Caption := IntToStr(i);
    b.Free;
  end;
  for i := 1 to 5000 do
  begin
    b := TButton.Create(f);
    b.Parent := f;
    b.Font.Size := 9;
  end;
  Print(f.Width > 0);
  f.Free;
end.)")),
              QString());
    // Deletions posted with deleteLater are carried out now, so they are counted before liveCount
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::ComponentObject::liveCount(), before);
    // Either no top-level widget is left, or none of those left belongs to a script control.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()
                || std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                                [](QWidget* w) { return forms::ControlObject::of(w) != nullptr; }));
}

TEST_F(Forms, AnErrorInAnEventProcedureEndsTheModalLoopAndReachesTheScript)
{
    // Clicking Fail raises inside the modal loop: ShowModal ends, the finally prints f.Visible as
    // False and frees f, and the error reaches run as its result.
    whenModal(
        [&](QDialog* form) { QTest::mouseClick(child<QPushButton>(form, QStringLiteral("Fail")), Qt::LeftButton); });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var f: TForm; b: TButton;
procedure Fail(Sender: TObject);
begin
  RaiseException('broken handler');
end;
begin
  f := TForm.Create(nil);
  b := TButton.Create(f);
  b.Parent := f;
  b.Caption := 'Fail';
  b.OnClick := @Fail;
  try
    f.ShowModal;
  finally
    Print(f.Visible);
    f.Free;
  end;
end.)")),
              QStringLiteral("broken handler"));
    EXPECT_EQ(printed, QStringList({QStringLiteral("False")}));
}

TEST_F(Forms, PropertiesReachTheWidgetsAndAlignedControlsFillTheirParent)
{
    whenModal([&](QDialog* form) {
        // The sizes the script set reach the widgets. The alTop panel takes the top 50 pixels, the
        // alLeft list is 80 wide below it, and the alClient memo fills the remaining 320x250.
        EXPECT_EQ(form->size(), QSize(400, 300));
        auto* panel = child<QFrame>(form, QString());
        EXPECT_EQ(panel->geometry(), QRect(0, 0, 400, 50));
        auto* list = child<QListWidget>(form, QString());
        EXPECT_EQ(list->geometry(), QRect(0, 50, 80, 250));
        auto* memo = child<QPlainTextEdit>(form, QString());
        EXPECT_EQ(memo->geometry(), QRect(80, 50, 320, 250));
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\nTWO"));
        EXPECT_TRUE(memo->font().bold() && memo->font().italic());
        EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(Qt::yellow));
        auto* combo = child<QComboBox>(form, QString());
        // ItemIndex 2 of "x,y,z" selects z, and the style csDropDownList makes the combo box
        // non-editable.
        EXPECT_EQ(combo->currentText(), QStringLiteral("z"));
        EXPECT_FALSE(combo->isEditable());
        EXPECT_EQ(combo->parentWidget(), panel);
        // Searching inside the panel finds the edit whose Parent was set to p; its Hint became the
        // tooltip.
        auto* edit = child<QLineEdit>(panel, QString());
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_EQ(edit->toolTip(), QStringLiteral("a hint"));
        // Selected[0] and Selected[2] on a multi-select list are two selected rows.
        EXPECT_EQ(list->selectedItems().size(), 2);
        form->close();
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"),
                  QStringLiteral(R"(var f: TForm; m: TMemo; c: TComboBox; l: TListBox; p: TPanel; e: TEdit;
begin
  f := TForm.Create(nil);
  f.Width := 400;
  f.Height := 300;
  p := TPanel.Create(f);
  p.Parent := f;
  p.Align := alTop;
  p.Height := 50;
  p.Caption := 'Top panel';
  l := TListBox.Create(f);
  l.Parent := f;
  l.Align := alLeft;
  l.Width := 80;
  l.MultiSelect := True;
  l.Items.Text := 'a'#13#10'b'#13#10'c';
  l.Selected[0] := True;
  l.Selected[2] := True;
  m := TMemo.Create(f);
  m.Parent := f;
  m.Align := alClient;
  m.Lines.Add('one');
  m.Lines.Add('two');
  m.Lines[1] := 'TWO';
  m.Font.Style := fsBold + fsItalic;
  m.Color := clYellow;
  c := TComboBox.Create(f);
  c.Parent := p;
  c.Style := csDropDownList;
  c.Items.CommaText := 'x,y,z';
  c.ItemIndex := 2;
  e := TEdit.Create(f);
  e.Parent := p;
  e.Left := 200;
  e.Text := 'kept';
  e.Enabled := False;
  e.Hint := 'a hint';
  Print(m.Lines.Count);
  Print(m.Text = 'one'#13#10'TWO');
  Print(c.Text);
  Print(l.SelCount);
  Print(l.Items[1]);
  Print(p.Caption + '/' + e.Text);
  Print(e.Parent = p);
  Print(f.ShowModal);
  f.Free;
end.)")),
              QString());
    // m.Text joins the lines with CR LF; SelCount is 2; Items[1] is b; ShowModal returns 2 after
    // the form is closed with close().
    EXPECT_EQ(printed, QStringList({"2", "True", "z", "2", "b", "Top panel/kept", "True", "2"}));
}

TEST_F(Forms, AnErrorInAnEventProcedureAfterTheScriptEndedIsShownInABox)
{
    // The script shows the form non-modally and ends, so the form outlives the run and a later
    // click runs the handler with no script call waiting for its error.
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var f: TForm; b: TButton;
procedure Fail(Sender: TObject);
begin
  RaiseException('late failure');
end;
begin
  f := TForm.Create(nil);
  b := TButton.Create(f);
  b.Parent := f;
  b.Caption := 'Fail';
  b.OnClick := @Fail;
  f.Show;
end.)")),
              QString());
    QDialog* form = nullptr;
    // Finds the script's form among the visible top-level dialogs; ControlObject::of being
    // non-null marks widgets that belong to script controls.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && forms::ControlObject::of(d))
            form = d;
    ASSERT_NE(form, nullptr);
    {
        // Scoped so the ok answer applies only to the box shown for the late error.
        DialogAnswers answers;
        answers.ok();
        QTest::mouseClick(child<QPushButton>(form, QStringLiteral("Fail")), Qt::LeftButton);
        EXPECT_EQ(answers.texts, QStringList({QStringLiteral("late failure")}));
    }
    // The next script runs clean.
    delete forms::ControlObject::of(form);
    // A second run succeeds after the leftover form is deleted, so the late error leaves no state
    // behind.
    EXPECT_EQ(
        run(QStringLiteral("PascalScript"), QStringLiteral("var f: TForm; begin f := TForm.Create(nil); f.Free; end.")),
        QString());
}

TEST_F(Forms, TreeViewNodesAreBuiltReadAndSelectedAndAClickFiresOnChange)
{
    QStringList shown;
    whenModal([&](QDialog* form) {
        // Add(fruit, 'Vegetables') adds a sibling of fruit, so there are two top-level items.
        // After Plum is deleted fruit shows only Apple and Pear.
        auto* tree = child<QTreeWidget>(form, QString());
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        QTreeWidgetItem* fruit = tree->topLevelItem(0);
        for (int i = 0; i < fruit->childCount(); ++i)
            shown << fruit->child(i)->text(0);
        EXPECT_TRUE(fruit->isExpanded());
        // The user picks "Carrot".
        QTreeWidgetItem* carrot = tree->topLevelItem(1)->child(0);
        // Scrolling first makes sure Carrot's rectangle is in the viewport before the click.
        tree->scrollToItem(carrot);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(carrot).center());
        form->close();
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var
  f: TForm;
  t: TTreeView;
  fruit, veg, n, gone: TTreeNode;
procedure Changed(Sender: TObject);
begin
  Print('changed to ' + t.Selected.Text + ' under ' + t.Selected.Parent.Text);
end;
begin
  f := TForm.Create(nil);
  t := TTreeView.Create(f);
  t.Parent := f;
  t.Align := alClient;
  fruit := t.Items.Add(nil, 'Fruit');
  t.Items.AddChild(fruit, 'Apple');
  gone := t.Items.AddChild(fruit, 'Plum');
  t.Items.AddChild(fruit, 'Pear');
  veg := t.Items.Add(fruit, 'Vegetables');
  n := t.Items.AddChild(veg, 'Carrot');
  Print(IntToStr(t.Items.Count) + ' ' + IntToStr(fruit.Count) + ' ' + t.Items[4].Text + ' ' + IntToStr(n.Level));
  gone.Delete;
  try
    Print(gone.Text);
  except
    Print('freed: ' + ExceptionClassName);
  end;
  Print(IntToStr(t.Items.Count) + ' ' + fruit.Item[1].Text);
  fruit.Data := 7;
  fruit.ImageIndex := 3;
  Print(IntToStr(fruit.Data + fruit.ImageIndex) + ' ' + IntToStr(veg.StateIndex));
  t.Selected := fruit.Item[0];
  Print(t.Selected.Text);
  fruit.Expanded := True;
  t.OnChange := 'Changed';
  f.ShowModal;
  Print(t.Selected.Text);
  t.Items.Clear;
  Print(t.Items.Count);
  f.Free;
end.)")),
              QString());
    EXPECT_EQ(shown, QStringList({"Apple", "Pear"}));
    // In order: six nodes, three under Fruit, Vegetables at flat index 4 (Fruit, Apple, Plum,
    // Pear, Vegetables), Carrot at level 1; reading the deleted node fails; five nodes are left
    // with Pear at Fruit's index 1; Data 7 plus ImageIndex 3 gives 10 and StateIndex reads -1;
    // then Apple is selected, the click changes the selection to Carrot, and Clear leaves 0 items.
    EXPECT_EQ(printed, QStringList({"6 3 Vegetables 1", "freed: EAccessViolation", "5 Pear", "10 -1", "Apple",
                                    "changed to Carrot under Vegetables", "Carrot", "0"}));
}

TEST_F(Forms, ListViewInReportStyleShowsColumnsAndSubItems)
{
    QStringList header, row;
    whenModal([&](QDialog* form) {
        // A report-style list view is a QTreeWidget with a header whose columns are the script's
        // Columns.
        auto* list = child<QTreeWidget>(form, QString());
        ASSERT_TRUE(list);
        EXPECT_FALSE(list->isHeaderHidden());
        for (int c = 0; c < list->columnCount(); ++c)
            header << list->headerItem()->text(c);
        for (int c = 0; c < list->columnCount(); ++c)
            row << list->topLevelItem(1)->text(c);
        EXPECT_EQ(list->columnWidth(0), 120);
        // The right-justified Size column aligns its sub-items right, and the Kind column does
        // not.
        EXPECT_TRUE(list->topLevelItem(1)->textAlignment(1) & Qt::AlignRight);
        EXPECT_FALSE(list->topLevelItem(1)->textAlignment(2) & Qt::AlignRight);
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
        QTreeWidgetItem* third = list->topLevelItem(2);
        // Clicking the third row fires OnChange, which prints "now c.pas 300".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(third).center());
        form->close();
    });
    EXPECT_EQ(run(QStringLiteral("JScript"), QStringLiteral(R"(var f, lv, c;
function AddRow(name, size)
{
  var it = lv.Items.Add();
  it.Caption = name;
  it.SubItems.Add(size);
  it.SubItems.Add("file");
}
function Changed(Sender)
{
  if (lv.Selected != nil) Print("now " + lv.Selected.Caption + " " + lv.Selected.SubItems[0]);
}
f = new TForm(nil);
lv = new TListView(f);
lv.Parent = f;
lv.Align = alClient;
lv.ViewStyle = vsReport;
lv.Checkboxes = true;
c = lv.Columns.Add();
c.Caption = "Name";
c.Width = 120;
lv.Columns.Add().Caption = "Size";
lv.Columns.Add().Caption = "Kind";
lv.Columns[1].Alignment = taRightJustify;
AddRow("a.txt", "100");
AddRow("b.png", "200");
AddRow("c.pas", "300");
lv.Items[1].SubItems[1] = "picture";
lv.Items[0].Checked = true;
Print(lv.Items.Count);
Print(lv.Columns[1].Caption);
lv.ItemIndex = 1;
Print(lv.Selected.Caption);
lv.OnChange = &Changed;
f.ShowModal();
Print(lv.ItemIndex);
lv.Items.Delete(0);
Print(lv.Items[0].Caption);
var lv2 = new TListView(f);
lv2.Parent = f;
lv.Items = lv.Items;
lv2.Columns = lv.Columns;
lv2.Items = lv.Items;
Print(IntToStr(lv2.Items.Count) + " " + IntToStr(lv2.Columns.Count) + " " + lv2.Columns[1].Caption + " " +
      lv2.Items[0].SubItems[1] + " " + IntToStr(lv.Items.Count));
var last = lv.Items[1];
last.Data = 5;
last.StateIndex = 2;
Print(last.Data + last.StateIndex + last.ImageIndex);
last.Delete();
Print(lv.Items.Count);
try { Print(last.Caption); } except { Print("freed: " + ExceptionClassName); }
f.Free();)")),
              QString());
    // Row 1 shows b.png's caption and its sub-items, with the Kind entry replaced by "picture".
    EXPECT_EQ(header, QStringList({"Name", "Size", "Kind"}));
    EXPECT_EQ(row, QStringList({"b.png", "200", "picture"}));
    // After Items.Delete(0), b.png is first. lv2 gets copies: 2 items, 3 columns, and lv still has
    // 2 items. The last item's Data 5 plus StateIndex 2 plus ImageIndex -1 gives 6; deleting it
    // leaves 1 item, and reading it afterwards fails.
    EXPECT_EQ(printed, QStringList({"3", "Size", "b.png", "now c.pas 300", "2", "b.png", "2 3 Size picture 2", "6", "1",
                                    "freed: EAccessViolation"}));
}

TEST_F(Forms, PageControlPagesChangeOnClicksUnlessOnChangingRefuses)
{
    QStringList tabs;
    int afterRefused = -1, afterAllowed = -1;
    whenModal([&](QDialog* form) {
        auto* pages = child<QTabWidget>(form, QString());
        ASSERT_TRUE(pages);
        for (int i = 0; i < pages->count(); ++i)
            tabs << pages->tabText(i);
        // The first click on "Third" is refused by OnChanging, the second allowed.
        QTabBar* bar = pages->tabBar();
        // Both clicks hit the centre of the Third tab. Changing sees tries=1 and refuses, so the
        // index stays 0; the second click is allowed and the page becomes 2.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        afterRefused = pages->currentIndex();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        afterAllowed = pages->currentIndex();
        EXPECT_TRUE(child<QPushButton>(pages->widget(2), QStringLiteral("On third"))->isVisible());
        form->close();
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var
  f: TForm;
  pc: TPageControl;
  s1, s2, s3: TTabSheet;
  b: TButton;
  tries: Integer;
procedure Changing(Sender: TObject; var AllowChange: Boolean);
begin
  tries := tries + 1;
  Print('leaving ' + pc.ActivePage.Caption);
  AllowChange := tries > 1;
end;
procedure Changed(Sender: TObject);
begin
  Print('now ' + pc.ActivePage.Caption);
end;
begin
  f := TForm.Create(nil);
  pc := TPageControl.Create(f);
  pc.Parent := f;
  pc.Align := alClient;
  s1 := TTabSheet.Create(f);
  s1.Caption := 'First';
  s1.PageControl := pc;
  s2 := TTabSheet.Create(f);
  s2.PageControl := pc;
  s2.Caption := 'Second';
  s3 := TTabSheet.Create(f);
  s3.Caption := 'Third';
  s3.Parent := pc;
  b := TButton.Create(f);
  b.Parent := s3;
  b.Caption := 'On third';
  Print(IntToStr(pc.PageCount) + ' ' + pc.Pages[1].Caption + ' ' + IntToStr(s3.PageIndex));
  Print(s2.PageControl = pc);
  pc.ActivePage := s2;
  Print(pc.ActivePageIndex);
  pc.ActivePageIndex := 0;
  pc.OnChanging := @Changing;
  pc.OnChange := 'Changed';
  f.ShowModal;
  Print(pc.ActivePage.Caption);
  pc.SelectNextPage(True);
  Print(pc.ActivePage.Caption);
  f.Free;
end.)")),
              QString());
    EXPECT_EQ(tabs, QStringList({"First", "Second", "Third"}));
    EXPECT_EQ(afterRefused, 0);
    EXPECT_EQ(afterAllowed, 2);
    // "3 Second 2" shows that pages joined either by PageControl or by Parent count and are
    // indexed in order. The two "leaving First" lines are the refused click and the allowed one.
    // SelectNextPage(True) from Third wraps to First and fires OnChanging and OnChange like a
    // click does.
    EXPECT_EQ(printed, QStringList({"3 Second 2", "True", "1", "leaving First", "leaving First", "now Third", "Third",
                                    "leaving Third", "now First", "First"}));
}

TEST_F(Forms, StatusBarPanelsTabControlToolBarAndDatePickersReachTheirWidgets)
{
    QStringList panels, simple, tabs;
    QRect first, second;
    whenModal([&](QDialog* form) {
        // The status bar: a frame at the bottom with a label per panel.
        for (QLabel* l : form->findChildren<QLabel*>())
            panels << l->text();
        auto* bar = child<QTabBar>(form, QString());
        for (int i = 0; i < bar->count(); ++i)
            tabs << bar->tabText(i);
        // Clicking tab 1 fires the script's TabChanged, which prints "tab Two".
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        auto* open = child<QToolButton>(form, QStringLiteral("Open"));
        auto* save = child<QToolButton>(form, QStringLiteral("Save"));
        first = open->geometry();
        second = save->geometry();
        EXPECT_GE(save->width(), save->sizeHint().width()); // captions given after joining the bar fit
        // Clicked prints the button's caption and writes "saved" to the second status panel.
        QTest::mouseClick(save, Qt::LeftButton);
        auto* picker = child<QDateTimeEdit>(form, QString());
        // The picker shows the date set by EncodeDate, and the calendar its own date.
        EXPECT_EQ(picker->date(), QDate(2024, 2, 29));
        auto* calendar = child<QCalendarWidget>(form, QString());
        EXPECT_EQ(calendar->selectedDate(), QDate(2025, 12, 31));
        form->close();
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var
  f: TForm;
  sb: TStatusBar;
  tc: TTabControl;
  tb: TToolBar;
  b1, b2, gap: TToolButton;
  dp: TDateTimePicker;
  mc: TMonthCalendar;
procedure TabChanged(Sender: TObject);
begin
  Print('tab ' + tc.Tabs[tc.TabIndex]);
end;
procedure Clicked(Sender: TObject);
begin
  Print('clicked ' + TToolButton(Sender).Caption);
  sb.Panels.Items[1].Text := 'saved';
end;
begin
  f := TForm.Create(nil);
  f.Width := 500;
  f.Height := 400;
  sb := TStatusBar.Create(f);
  sb.Parent := f;
  sb.Panels.Add.Text := 'Ready';
  sb.Panels.Items[0].Width := 100;
  sb.Panels.Add;
  Print(IntToStr(sb.Panels.Count) + ' ' + IntToStr(sb.Align) + ' ' + IntToStr(sb.Top + sb.Height));
  tb := TToolBar.Create(f);
  tb.Parent := f;
  tb.ShowCaptions := True;
  b1 := TToolButton.Create(f);
  b1.Parent := tb;
  b1.Caption := 'Open';
  gap := TToolButton.Create(f);
  gap.Parent := tb;
  gap.Style := tbsSeparator;
  b2 := TToolButton.Create(f);
  b2.Parent := tb;
  b2.Caption := 'Save';
  b2.OnClick := 'Clicked';
  tc := TTabControl.Create(f);
  tc.Parent := f;
  tc.Top := 40;
  tc.Width := 300;
  tc.Height := 100;
  tc.Tabs.Add('One');
  tc.Tabs.Add('Two');
  tc.TabIndex := 0;
  tc.OnChange := 'TabChanged';
  dp := TDateTimePicker.Create(f);
  dp.Parent := f;
  dp.Top := 150;
  dp.Date := EncodeDate(2024, 2, 29);
  dp.Time := EncodeTime(13, 45, 0, 0);
  Print(FormatDateTime('yyyy-mm-dd hh:nn', dp.DateTime));
  mc := TMonthCalendar.Create(f);
  mc.Parent := f;
  mc.Top := 180;
  mc.Date := EncodeDate(2025, 12, 31);
  Print(DateToStr(mc.Date) = DateToStr(EncodeDate(2025, 12, 31)));
  f.ShowModal;
  sb.SimplePanel := True;
  sb.Name := 'Status1';
  f.Status1.SimpleText := 'simple';
  Print(f.Status1.SimpleText);
  f.Free;
end.)")),
              QString());
    EXPECT_TRUE(panels.contains(QStringLiteral("Ready")));
    EXPECT_EQ(tabs, QStringList({"One", "Two"}));
    // Both tool buttons sit on one row, and the separator leaves at least 8 pixels between them.
    EXPECT_EQ(first.top(), second.top());
    EXPECT_GE(second.left(), first.right() + 8); // after the separator
    // "2 2 400": two panels, the Align value, and sb.Top + sb.Height equal to the 400-pixel form
    // height, so the bar sits at the bottom. f.Status1 finds the status bar by the Name given
    // after the modal run.
    EXPECT_EQ(printed, QStringList({"2 2 400", "2024-02-29 13:45", "True", "tab Two", "clicked Save", "simple"}));
}

TEST_F(Forms, CloseWithCaFreeFreesTheFormAndItsControls)
{
    const int before = forms::ComponentObject::liveCount();
    // Modal: the form goes when ShowModal returns; the script's references read as freed.
    whenModal([&](QDialog* form) { form->close(); });
    // caFree frees the form with its button when ShowModal returns: b.Caption fails inside the try
    // and its message is printed, while f.Caption after the try fails unhandled and its error
    // becomes run's result.
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var f: TForm; b: TButton;
procedure Closing(Sender: TObject; var Action: TCloseAction);
begin
  Action := caFree;
end;
begin
  f := TForm.Create(nil);
  b := TButton.Create(f);
  b.Parent := f;
  f.OnClose := 'Closing';
  Print(f.ShowModal);
  try
    Print(b.Caption);
  except
    Print(ExceptionMessage);
  end;
  f.Caption := 'gone';
end.)")),
              QStringLiteral("Access violation: the object has been freed"));
    EXPECT_EQ(printed, QStringList({"2", "Access violation: the object has been freed"}));
    EXPECT_EQ(forms::ComponentObject::liveCount(), before);

    // Not modal: freed once the close event is over.
    printed.clear();
    // Not modal: the freeing waits until Application.ProcessMessages has processed the events of
    // the close, after which f.Show raises EAccessViolation.
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var f: TForm;
procedure Closing(Sender: TObject; var Action: TCloseAction);
begin
  Action := caFree;
end;
begin
  f := TForm.Create(nil);
  f.OnClose := @Closing;
  f.Show;
  f.Close;
  Application.ProcessMessages;
  try
    f.Show;
  except
    Print(ExceptionClassName);
  end;
end.)")),
              QString());
    EXPECT_EQ(printed, QStringList({"EAccessViolation"}));
    EXPECT_EQ(forms::ComponentObject::liveCount(), before);
}

TEST_F(Forms, MouseEventsGiveButtonShiftAndPosition)
{
    whenModal([&](QDialog* form) {
        // The panel is at 10,10, so the form's point 20,20 is inside it; the positions below are
        // in the panel's own coordinates.
        QWidget* panel = form->childAt(QPoint(20, 20));
        ASSERT_TRUE(panel);
        QTest::mousePress(panel, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 12));
        QTest::mouseRelease(panel, Qt::RightButton, Qt::ShiftModifier, QPoint(11, 13));
        QTest::mousePress(panel, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 6));
        // QTest has no move with a button held, so a move event with the left button down and Ctrl
        // held is sent directly.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), panel->mapToGlobal(QPointF(30, 40)), Qt::NoButton,
                         Qt::LeftButton, Qt::ControlModifier);
        QCoreApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 40));
        form->close();
    });
    EXPECT_EQ(run(QStringLiteral("BasicScript"), QStringLiteral(R"(Dim f, p
Sub Down(Sender, Button, Shift, X, Y)
  Print("down " & Button & " " & Shift & " " & X & "," & Y)
End Sub
Sub Moved(Sender, Shift, X, Y)
  Print("move " & Shift & " " & X & "," & Y)
End Sub
Sub Up(Sender, Button, Shift, X, Y)
  Print("up " & Button & " " & Shift & " " & X & "," & Y)
End Sub
Sub Clicked(Sender)
  Print("click")
End Sub
f = new TForm(nil)
p = new TPanel(f)
p.Parent = f
p.SetBounds(10, 10, 100, 100)
p.OnMouseDown = AddressOf Down
p.OnMouseMove = "Moved"
p.OnMouseUp = "Up"
p.OnClick = "Clicked"
f.ShowModal
f.Free)")),
              QString());
    // The position each handler prints is the one given in the press, release or move; only the
    // left press and release are followed by a click, which comes after the up.
    EXPECT_EQ(printed, QStringList({"down 1 17 10,12", "up 1 17 11,13", "down 0 12 5,6", "move 12 30,40",
                                    "up 0 12 30,40", "click"}));
}

TEST_F(Forms, OnPaintDrawsThroughTheCanvasOfAPaintBoxAndAForm)
{
    QImage box, whole;
    whenModal([&](QDialog* form) {
        // Waits for the paint events, so the script's OnPaint handlers have drawn before the
        // widgets are grabbed.
        QTest::qWait(20);
        // The paint box is at 50,50 with size 80x60, so 60,60 lies inside it.
        QWidget* paintBox = form->childAt(QPoint(60, 60));
        ASSERT_TRUE(paintBox);
        box = paintBox->grab().toImage();
        whole = form->grab().toImage();
        form->close();
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var f: TForm; pb: TPaintBox; painted: Integer;
procedure PaintBox(Sender: TObject);
begin
  pb.Canvas.Brush.Color := clRed;
  pb.Canvas.FillRect(0, 0, 40, 20);
  pb.Canvas.Pen.Color := clBlue;
  pb.Canvas.MoveTo(0, 30);
  pb.Canvas.LineTo(40, 30);
  painted := painted + 1;
end;
procedure PaintForm(Sender: TObject);
begin
  f.Canvas.Brush.Color := clLime;
  f.Canvas.FillRect(200, 0, 220, 10);
end;
begin
  f := TForm.Create(nil);
  f.Width := 300;
  f.Height := 200;
  pb := TPaintBox.Create(f);
  pb.Parent := f;
  pb.SetBounds(50, 50, 80, 60);
  pb.OnPaint := 'PaintBox';
  f.OnPaint := 'PaintForm';
  f.ShowModal;
  Print(painted > 0);
  f.Free;
end.)")),
              QString());
    EXPECT_EQ(printed, QStringList({"True"}));
    ASSERT_FALSE(box.isNull());
    // FillRect(0, 0, 40, 20) fills up to 39,19; the pen line at y=30 is blue; 60,5 lies outside
    // the filled area.
    EXPECT_EQ(box.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(box.pixelColor(39, 19), QColor(Qt::red));
    EXPECT_EQ(box.pixelColor(20, 30), QColor(Qt::blue));
    EXPECT_NE(box.pixelColor(60, 5), QColor(Qt::red));
    // The form's own canvas fills 200..219 by 0..9 with clLime, Qt::green.
    EXPECT_EQ(whole.pixelColor(210, 5), QColor(Qt::green));
}

TEST_F(Forms, CommonDialogsRunTheRealQtDialogsAndReturnTheChoice)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("report.txt"));
    // The file has to exist so the open dialog accepts the typed name.
    writeText(chosen, QStringLiteral("x"));
    consts.insert(QStringLiteral("Folder"), dir.path());
    QStringList kinds;
    // Arms one whenModal that answers whichever dialog is shown and records its class name.
    auto answerNext = [&] {
        whenModal([&](QDialog* d) {
            kinds << QString::fromLatin1(d->metaObject()->className());
            if (auto* files = qobject_cast<QFileDialog*>(d)) {
                // Typed into the dialog's name field and confirmed with Enter, as a user would.
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(name);
                // The save dialog gets "saved" without an extension; DefaultExt pas makes the
                // script's file name saved.pas.
                name->setText(files->acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("saved")
                                                                             : QStringLiteral("report.txt"));
                QTest::keyClick(name, Qt::Key_Return);
            } else if (auto* colours = qobject_cast<QColorDialog*>(d)) {
                // A TColor value puts blue in the high byte: 0x56*65536 + 0x34*256 + 0x12 =
                // 5649426, the number the script prints.
                colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
                colours->accept();
            } else if (auto* fonts = qobject_cast<QFontDialog*>(d)) {
                QFont font = fonts->currentFont();
                font.setPointSize(17);
                fonts->setCurrentFont(font);
                fonts->accept();
            } else {
                // The print dialog is accepted as it is, so Copies stays 3.
                d->accept();
            }
        });
    };
    const QString script =
        QStringLiteral(R"(var o: TOpenDialog; s: TSaveDialog; c: TColorDialog; fd: TFontDialog; pd: TPrintDialog;
begin
  o := TOpenDialog.Create(nil);
  o.InitialDir := Folder;
  o.Filter := 'Text|*.txt';
  Print(o.Execute);
  Print(o.FileName);
  s := TSaveDialog.Create(nil);
  s.InitialDir := Folder;
  s.DefaultExt := 'pas';
  Print(s.Execute);
  Print(s.FileName);
  c := TColorDialog.Create(nil);
  Print(c.Execute);
  Print(c.Color);
  fd := TFontDialog.Create(nil);
  Print(fd.Execute);
  Print(fd.Font.Size);
  pd := TPrintDialog.Create(nil);
  pd.Copies := 3;
  Print(pd.Execute);
  Print(pd.Copies);
  o.Free; s.Free; c.Free; fd.Free; pd.Free;
end.)");
    // Each dialog is answered in turn: one poll per dialog.
    int answered = 0;
    QTimer next;
    next.setInterval(10);
    // Arms a new answer only when the previous poll has fired and been deleted (poll_ null), so
    // the five dialogs are answered one after another and never by two polls at once.
    QObject::connect(&next, &QTimer::timeout, [&] {
        if (!poll_ && answered < 5) {
            ++answered;
            answerNext();
        }
    });
    next.start();
    EXPECT_EQ(run(QStringLiteral("PascalScript"), script), QString());
    EXPECT_EQ(kinds, QStringList({"QFileDialog", "QFileDialog", "QColorDialog", "QFontDialog", "QPrintDialog"}));
    // Each Execute prints True, followed by the value chosen in the answered dialog.
    EXPECT_EQ(printed, QStringList({"True", chosen, "True", dir.filePath(QStringLiteral("saved.pas")), "True",
                                    "5649426", "True", "17", "True", "3"}));
}

TEST_F(Forms, ShapesSplittersScrollBoxesAnchorsTabOrderAndButtonKindsAct)
{
    QImage shape;
    int panelAfterDrag = 0;
    QPoint okBefore, okAfter;
    int scrollRange = -1;
    QStringList focusOrder;
    whenModal([&](QDialog* form) {
        // The shape is at 150,10 with size 40x40; in its grab the inside at 20,20 is the red brush
        // and the edge at 0,20 the blue pen.
        shape = form->childAt(QPoint(160, 20))->grab().toImage();
        // Dragging the splitter 50 pixels right widens the panel on its left.
        QWidget* splitter = form->childAt(QPoint(101, 50));
        ASSERT_TRUE(splitter);
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 50));
        QMouseEvent move(QEvent::MouseMove, QPointF(51, 50), splitter->mapToGlobal(QPointF(51, 50)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(splitter, &move);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(51, 50));
        panelAfterDrag = form->childAt(QPoint(5, 5))->width();
        // The OK button is anchored right and bottom.
        auto* ok = child<QPushButton>(form, QStringLiteral("OK"));
        okBefore = ok->pos();
        // With anchors right and bottom, growing the form by 100x50 moves OK by exactly that.
        form->resize(form->width() + 100, form->height() + 50);
        okAfter = ok->pos();
        auto* area = child<QScrollArea>(form, QString());
        // The edit at Top 200 lies below the 80-pixel scroll box, so the vertical scroll range is
        // greater than zero.
        scrollRange = area->verticalScrollBar()->maximum();
        // The focus chain (what Tab follows) goes through the edits in TabOrder.
        auto edits = form->findChildren<QLineEdit*>();
        QWidget* at = nullptr;
        for (QLineEdit* e : edits)
            if (e->text() == QStringLiteral("first"))
                at = e;
        ASSERT_TRUE(at);
        // Follows at most 20 steps of the focus chain from the "first" edit and keeps the first
        // three non-empty edits met, which must follow TabOrder 0, 1, 2.
        for (int i = 0; i < 20 && focusOrder.size() < 3; ++i, at = at->nextInFocusChain())
            if (auto* e = qobject_cast<QLineEdit*>(at); e && !e->text().isEmpty())
                focusOrder << e->text();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var
  f: TForm; p: TPanel; sp: TSplitter; sh: TShape; ok: TBitBtn; sb: TScrollBox; e, e1, e2, e3: TEdit;
begin
  f := TForm.Create(nil);
  f.Width := 400;
  f.Height := 300;
  p := TPanel.Create(f);
  p.Parent := f;
  p.Align := alLeft;
  p.Width := 100;
  sp := TSplitter.Create(f);
  sp.Parent := f;
  sh := TShape.Create(f);
  sh.Parent := f;
  sh.SetBounds(150, 10, 40, 40);
  sh.Brush.Color := clRed;
  sh.Pen.Color := clBlue;
  ok := TBitBtn.Create(f);
  ok.Parent := f;
  ok.Kind := bkOK;
  ok.SetBounds(300, 250, 75, 25);
  ok.Anchors := akRight + akBottom;
  sb := TScrollBox.Create(f);
  sb.Parent := f;
  sb.SetBounds(150, 100, 100, 80);
  e := TEdit.Create(f);
  e.Parent := sb;
  e.Top := 200;
  e1 := TEdit.Create(f);
  e1.Parent := f;
  e1.SetBounds(260, 10, 60, 24);
  e1.Text := 'second';
  e2 := TEdit.Create(f);
  e2.Parent := f;
  e2.SetBounds(260, 40, 60, 24);
  e2.Text := 'first';
  e3 := TEdit.Create(f);
  e3.Parent := f;
  e3.SetBounds(260, 70, 60, 24);
  e3.Text := 'third';
  e2.TabOrder := 0;
  e1.TabOrder := 1;
  e3.TabOrder := 2;
  Print(ok.Caption + ' ' + IntToStr(ok.ModalResult) + ' ' + IntToStr(sp.Left));
  Print(e.Parent = sb);
  Print(f.ShowModal);
  Print(p.Width);
  f.Free;
end.)")),
              QString());
    ASSERT_FALSE(shape.isNull());
    EXPECT_EQ(shape.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(shape.pixelColor(0, 20), QColor(Qt::blue));
    EXPECT_EQ(panelAfterDrag, 150);
    EXPECT_EQ(okAfter - okBefore, QPoint(100, 50));
    EXPECT_GT(scrollRange, 0);
    EXPECT_EQ(focusOrder, QStringList({"first", "second", "third"}));
    // bkOK gives the caption OK and ModalResult 1, and the splitter's Left is 100. ShowModal
    // returns 1 from the OK click, and p.Width reads the dragged 150.
    EXPECT_EQ(printed, QStringList({"OK 1 100", "True", "1", "150"}));
}

TEST_F(Forms, SleepKeepsTimersAndWindowsRunning)
{
    // Sleep(300) with a 10 ms timer must give more than three ticks, so Sleep has to keep
    // processing timer events.
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var t: TTimer; ticks: Integer;
procedure Tick(Sender: TObject);
begin
  ticks := ticks + 1;
end;
begin
  t := TTimer.Create(nil);
  t.Interval := 10;
  t.OnTimer := 'Tick';
  Sleep(300);
  Print(ticks > 3);
  t.Free;
end.)")),
              QString());
    EXPECT_EQ(printed, QStringList({"True"}));
}

namespace {

// An argument of the declared type for a member called only to see that it works.
QString sampleArgument(const QString& type)
{
    // Type names compare in lower case. Types starting with t are object references and get nil,
    // except TColor, which gets 1 like Integer does; TBitmap and TGraphic get the script's bmp
    // variable instead.
    const QString t = type.trimmed().toLower();
    if (t == u"string")
        return QStringLiteral("'x'");
    if (t == u"boolean")
        return QStringLiteral("True");
    if (t == u"extended" || t == u"double" || t == u"tdatetime")
        return QStringLiteral("1.5");
    if (t == u"tgraphic" || t == u"tbitmap")
        return QStringLiteral("bmp");
    if (t.startsWith(u't') && t != u"tcolor")
        return QStringLiteral("nil");
    return QStringLiteral("1");
}

// A PascalScript program that, for every class of the catalogue a script can create, creates one (a
// canvas is a bitmap's), reads and writes back each published and writable property, reads each read-only
// one and calls each method with sample arguments, printing every member that fails.
QString everyMemberScript()
{
    // Methods in this list are never called, so the generated run does not wait in a modal loop,
    // free o before its later members or work with files.
    static const QStringList skipped = {"SHOWMODAL",  "EXECUTE",  "SHOW",        "CLOSE",
                                        "FREE",       "DELETE",   "RELEASE",     "LOADFROMFILE",
                                        "SAVETOFILE", "EDITTEXT", "EDITCAPTION", "SETFOCUS"};
    std::map<QString, TfsVisualClassInfo> classes;
    // The map orders the classes by name and lets each ancestor be looked up by name.
    for (TfsVisualClassInfo& info : fsVisualClassCatalogue())
        classes.emplace(info.name, std::move(info));
    auto line = [](const QString& statement, const QString& what) {
        return QStringLiteral("  try %1; except Print('%2: ' + ExceptionMessage); end;\n").arg(statement, what);
    };
    QString script = QStringLiteral("var f: TForm; bmp: TBitmap; o: TObject; v: Variant;\nbegin\n"
                                    "  f := TForm.Create(nil);\n  bmp := TBitmap.Create;\n"
                                    "  bmp.Width := 10;\n  bmp.Height := 10;\n");
    for (const auto& [name, info] : classes) {
        std::vector<const TfsVisualClassInfo*> chain;
        // Walks from the class to its ancestors until a name is missing from the catalogue, most
        // derived first.
        for (auto it = classes.find(name); it != classes.end(); it = classes.find(it->second.ancestor))
            chain.push_back(&it->second);
        QString ctor;
        // The first constructor Create found, starting from the most derived class, decides how
        // the object is made.
        for (const TfsVisualClassInfo* c : chain)
            for (const QString& m : c->members)
                if (ctor.isEmpty() && m.startsWith(u"constructor Create"))
                    ctor = m;
        // TCanvas has no constructor of its own here but is reached through bmp.Canvas;
        // TMetafileCanvas and every other class without a constructor are left out.
        if (name == u"TMetafileCanvas" || (ctor.isEmpty() && name != u"TCanvas"))
            continue;
        bool control = false, form = false;
        for (const TfsVisualClassInfo* c : chain) {
            control = control || c->name == u"TControl";
            form = form || c->name == u"TCustomForm";
        }
        // f and bmp.Canvas are used as they are; a constructor with AOwner gets f as owner, so the
        // object is freed with the form if its own Free fails.
        const QString make = name == u"TForm"           ? QStringLiteral("f")
                             : name == u"TCanvas"       ? QStringLiteral("bmp.Canvas")
                             : ctor.contains(u"AOwner") ? name + QStringLiteral(".Create(f)")
                                                        : name + QStringLiteral(".Create");
        // Each statement sits in its own try/except that prints "Class.member: message", so one
        // failing member neither stops the run nor goes unseen.
        script += line(QStringLiteral("o := ") + make, name + QStringLiteral(" create"));
        // Controls other than forms get the form as Parent, so members that need a parent widget
        // work.
        if (control && !form)
            script += line(QStringLiteral("TControl(o).Parent := f"), name + QStringLiteral(" parent"));
        const QString self = name + QStringLiteral("(o).");
        QSet<QString> seen;
        // Member names are compared in upper case, so a member redeclared in an ancestor is used
        // only once, in its most derived form.
        auto fresh = [&seen](const QString& member) {
            const QString upper = member.toUpper();
            if (seen.contains(upper))
                return false;
            seen.insert(upper);
            return true;
        };
        for (const TfsVisualClassInfo* c : chain) {
            for (const QString& p : c->published) {
                // A published entry is "Name: Type"; the name is read and written back through v.
                const QString prop = p.section(u':', 0, 0).trimmed();
                if (!fresh(prop))
                    continue;
                script += line(QStringLiteral("v := %1%2; %1%2 := v").arg(self, prop), name + u'.' + prop);
            }
            static const QRegularExpression property(QStringLiteral("^(ro )?property (\\w+)"));
            static const QRegularExpression method(QStringLiteral("^(procedure|function) (\\w+)(?:\\((.*)\\))?"));
            for (const QString& m : c->members) {
                if (const auto p = property.match(m); p.hasMatch()) {
                    const QString prop = p.captured(2);
                    if (!fresh(prop))
                        continue;
                    const QString read = QStringLiteral("v := %1%2").arg(self, prop);
                    script +=
                        line(p.captured(1).isEmpty() ? read + QStringLiteral("; %1%2 := v").arg(self, prop) : read,
                             name + u'.' + prop);
                } else if (const auto f = method.match(m); f.hasMatch()) {
                    const QString called = f.captured(2);
                    if (skipped.contains(called.toUpper()) || !fresh(called))
                        continue;
                    QStringList args;
                    // For example "const ALeft, ATop: Integer; S: String" gives two groups; the
                    // first has two names and yields 1, 1, and the second yields 'x'.
                    for (QString group : f.captured(3).split(u';', Qt::SkipEmptyParts)) {
                        group.remove(QRegularExpression(QStringLiteral("^\\s*(const|var)\\s+")));
                        for (int k = 0; k < group.section(u':', 0, 0).split(u',').size(); ++k)
                            args << sampleArgument(group.section(u':', 1));
                    }
                    QString call = self + called + (args.isEmpty() ? QString() : u'(' + args.join(u", ") + u')');
                    // Function results are assigned to v, so the call is a complete statement.
                    if (f.captured(1) == u"function")
                        call = QStringLiteral("v := ") + call;
                    script += line(call, name + u'.' + called);
                }
            }
        }
        // f and bmp are freed at the end, after every class has used them.
        if (name != u"TForm" && name != u"TCanvas")
            script += line(QStringLiteral("o.Free"), name + QStringLiteral(" free"));
    }
    // 'done' is the last line of the script, so any earlier Print means a member failed.
    return script + QStringLiteral("  bmp.Free;\n  f.Free;\n  Print('done');\nend.\n");
}

} // namespace

// Every member the catalogue declares, of every class a script can create, answers a plain use.
TEST_F(Forms, EveryDeclaredMemberOfEveryCreatableClassWorks)
{
    EXPECT_EQ(run(QStringLiteral("PascalScript"), everyMemberScript()), QString());
    // Only 'done' may be printed, so every member of every class worked.
    EXPECT_EQ(printed, QStringList{QStringLiteral("done")});
}
