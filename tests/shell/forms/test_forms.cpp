// Scripts that build their own windows, run on real Qt widgets (offscreen): forms with controls in all
// four languages, events fired by real clicks and keys, by-reference event arguments, timers, canvases
// and bitmaps, message dialogs, and the cleanup of many controls.
#include "../shell_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "engine/script.h"
#include "engine/sys_functions.h"
#include "shell/forms/controls.h"
#include "shell/forms/forms_backend.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}

using namespace ormivex;
using namespace ormivex::test;

namespace {

class FormsEnvironment : public ShellEnvironment {
public:
    void SetUp() override
    {
        ShellEnvironment::SetUp();
        forms::installFormsBackend();
    }
};

::testing::Environment* const formsEnvironment = ::testing::AddGlobalTestEnvironment(new FormsEnvironment);

class Forms : public ::testing::Test {
protected:
    void SetUp() override
    {
        fsRegisterBuiltinModules();
        script.SetParent(fsGlobalUnit());
    }
    void TearDown() override { script.Clear(); }

    // Compiles and runs; the compile error ("pos message"), the run-time error, or "".
    QString run(const QString& language, const QString& text)
    {
        script.Clear();
        script.AddMethod(QStringLiteral("procedure Print(v: Variant)"),
                         [this](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                             printed << args[0].toText();
                             return Variant();
                         });
        for (auto it = consts.cbegin(); it != consts.cend(); ++it)
            script.AddConst(it.key(), QStringLiteral("String"), Variant(it.value()));
        script.SyntaxType = language;
        script.Lines = text.split(u'\n');
        struct DropPoll {
            QPointer<QTimer>& poll;
            ~DropPoll() { delete poll.data(); }
        } dropPoll{poll_};
        if (!script.Compile())
            return script.ErrorPos + u' ' + script.ErrorMsg;
        try {
            script.Execute();
        } catch (const ScriptError& e) {
            return e.message();
        }
        return QString();
    }

    // Runs `steps` on the script's modal form once it shows; a form still open after them is closed
    // (and the test fails).
    void whenModal(std::function<void(QDialog*)> steps)
    {
        auto* poll = new QTimer;
        poll_ = poll;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, steps] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            QPointer<QDialog> guard(dialog);
            steps(dialog);
            QTest::qWait(20);
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the form is still open after the steps";
                guard->done(0);
            }
        });
        poll->start();
    }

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
        ADD_FAILURE() << "no " << T::staticMetaObject.className() << " " << text.toStdString();
        return nullptr;
    }

    TfsScript script;
    QStringList printed;
    QMap<QString, QString> consts;
    QPointer<QTimer> poll_;
};

// The same form in the four languages: a handler assigned by name, another by address.
struct LanguageCase {
    const char* language;
    const char* text;
};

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
    const int before = forms::ComponentObject::liveCount();
    for (const LanguageCase& c : kFourControls) {
        printed.clear();
        QString caption;
        whenModal([&](QDialog* form) {
            caption = form->windowTitle();
            auto* edit = child<QLineEdit>(form, QString());
            QTest::keyClicks(edit, QStringLiteral("abc"));
            QTest::mouseClick(child<QPushButton>(form, QStringLiteral("Add")), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(form, QStringLiteral("Add")), Qt::LeftButton);
            auto* check = child<QCheckBox>(form, QStringLiteral("Mark"));
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
            EXPECT_EQ(child<QLabel>(form, QString())->text(), QStringLiteral("clicked 2 checked")) << c.language;
            QTest::mouseClick(child<QPushButton>(form, QStringLiteral("OK")), Qt::LeftButton);
        });
        EXPECT_EQ(run(QString::fromLatin1(c.language), QString::fromUtf8(c.text)), QString()) << c.language;
        EXPECT_EQ(caption, QStringLiteral("Four controls")) << c.language;
        EXPECT_EQ(printed, QStringList({QStringLiteral("1"), QStringLiteral("clicked 2 checked"),
                                        QStringLiteral("abc,abc"), QStringLiteral("Add")}))
            << c.language;
        EXPECT_EQ(forms::ComponentObject::liveCount(), before) << c.language;
    }
}

TEST_F(Forms, CloseQueryKeepsTheFormOpenAndHandlersTakeFewerOrMoreParameters)
{
    QList<bool> visibleAfterClose;
    whenModal([&](QDialog* form) {
        for (int i = 0; i < 3 && form->isVisible(); ++i) {
            form->close();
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
    EXPECT_EQ(printed, QStringList({QStringLiteral("closing 1"), QStringLiteral("2"), QStringLiteral("2")}));

    // A close-query procedure with only Sender: nothing is copied back and the form closes; a click
    // procedure with more parameters than the event gives gets null for them; a procedure that sets
    // Action to caNone keeps the form open.
    printed.clear();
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
    EXPECT_EQ(printed, QStringList({QStringLiteral("query"), QStringLiteral("11"), QStringLiteral("True"), QStringLiteral("query"),
                                    QStringLiteral("2")}));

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
    EXPECT_EQ(printed, QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1")}));
}

TEST_F(Forms, KeyEventsGiveVirtualKeysAndShiftStatesAndTakeChangesBack)
{
    whenModal([&](QDialog* form) {
        auto* edit = child<QLineEdit>(form, QString());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_5, Qt::KeypadModifier);
        QTest::keyClicks(edit, QStringLiteral("axqz"));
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
                                    QStringLiteral("90 0"), QStringLiteral("27 0"), QStringLiteral("2"), QStringLiteral("5by")}));
}

TEST_F(Forms, BitmapCanvasDrawsTheExpectedPixels)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drawn.png"));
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
  b.Free;
end.)")),
              QString());
    EXPECT_EQ(printed, QStringList({QString::number(0xFF0000), QString::number(0x0000FF), QString::number(0xFF0000),
                                    QString::number(0xFFFFFF), QStringLiteral("True")}));
    // The file holds the same picture.
    const QImage saved(file);
    ASSERT_EQ(saved.size(), QSize(20, 10));
    EXPECT_EQ(saved.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(saved.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(saved.pixelColor(15, 5), QColor(Qt::green));
    EXPECT_EQ(saved.pixelColor(12, 4), QColor(Qt::black));
    EXPECT_EQ(saved.pixelColor(11, 4), QColor(Qt::white));
}

TEST_F(Forms, MessageDialogAnswersThroughTheUiServices)
{
    DialogAnswers answers;
    answers.press(QMessageBox::No);
    EXPECT_EQ(run(QStringLiteral("JScript"),
                  QStringLiteral("Print(MessageDlg(\"Go on?\", mtConfirmation, mbYes + mbNo, 0) == mrNo);")),
              QString());
    EXPECT_EQ(printed, QStringList({QStringLiteral("True")}));
    EXPECT_EQ(answers.texts, QStringList({QStringLiteral("Go on?")}));
}

TEST_F(Forms, ManyControlsCreatedAndFreedLeaveNothingBehind)
{
    const int before = forms::ComponentObject::liveCount();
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::ComponentObject::liveCount(), before);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return forms::ControlObject::of(w) != nullptr; }));
}

TEST_F(Forms, AnErrorInAnEventProcedureEndsTheModalLoopAndReachesTheScript)
{
    whenModal([&](QDialog* form) { QTest::mouseClick(child<QPushButton>(form, QStringLiteral("Fail")), Qt::LeftButton); });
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
        EXPECT_EQ(combo->currentText(), QStringLiteral("z"));
        EXPECT_FALSE(combo->isEditable());
        EXPECT_EQ(combo->parentWidget(), panel);
        auto* edit = child<QLineEdit>(panel, QString());
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_EQ(edit->toolTip(), QStringLiteral("a hint"));
        EXPECT_EQ(list->selectedItems().size(), 2);
        form->close();
    });
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral(R"(var f: TForm; m: TMemo; c: TComboBox; l: TListBox; p: TPanel; e: TEdit;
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
    EXPECT_EQ(printed, QStringList({"2", "True", "z", "2", "b", "Top panel/kept", "True", "2"}));
}

TEST_F(Forms, AnErrorInAnEventProcedureAfterTheScriptEndedIsShownInABox)
{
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
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && forms::ControlObject::of(d))
            form = d;
    ASSERT_NE(form, nullptr);
    {
        DialogAnswers answers;
        answers.ok();
        QTest::mouseClick(child<QPushButton>(form, QStringLiteral("Fail")), Qt::LeftButton);
        EXPECT_EQ(answers.texts, QStringList({QStringLiteral("late failure")}));
    }
    // The next script runs clean.
    delete forms::ControlObject::of(form);
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("var f: TForm; begin f := TForm.Create(nil); f.Free; end.")),
              QString());
}
