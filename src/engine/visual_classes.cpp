// The declarations of the visual classes, one table row per class, and the parts of their behaviour
// that need no window: event arguments, kept event errors, the application object.
#include "engine/visual_classes.h"

#include <QCoreApplication>

#include <iterator>

#include "platform/ui_services.h"

namespace ormivex {

namespace {

// The visual backend that constructors create objects through, set by fsSetVisualBackend. While it
// is null, every constructor declared here throws EInvalidOperation with the windowsNeedDesktop
// text, and Application's Minimize and Restore do nothing.
TVisualBackend* g_backend = nullptr;
// An error that an event procedure raised, kept until the script's next visual call rethrows it
// through fsRaiseEventError. While it is set, fsFireEvent runs no further handlers, so one failure
// cannot be followed by more handler code.
std::exception_ptr g_eventError;

// One class: published properties as "Name: Type; ...", further members as declarations separated by
// '|'. A member is a method declaration, "property Name: Type", "ro property ...", "index Name[Types]:
// Type", "roindex ...", "default Name[Types]: Type", "rodefault ..." or "event Name". `ctor` is
// "owner" for Create(AOwner: TComponent), "plain" for Create, "" for none (the ancestor's).
struct ClassRow {
    // The unit the class belongs to, reported only by fsVisualClassCatalogue.
    const char* module;
    // Matched byte for byte (qstrcmp) against other rows' ancestor fields and against
    // "TApplication", so the spelling must agree across rows.
    const char* name;
    // declareClass looks this name up only among the rows above this one. A name with no such row,
    // such as TPersistent or TComponent, ends the chain of ancestors to declare.
    const char* ancestor;
    // Any other text, including "", adds no constructor from this field; a row can still declare
    // one among its members (as TMetafileCanvas does).
    const char* ctor;
    // Split on ';' and then at the last ':' by nameAndType. Each part becomes a published property
    // whose getter and setter go through TVisualObject by its upper-case name.
    const char* published;
    // Split on '|' and classified by splitMember. Empty pieces are skipped, so "" declares no
    // members.
    const char* members;
};

// clang-format off
const ClassRow kClasses[] = {
    // graphics
    {"Graphics", "TFont", "TPersistent", "plain",
     "Color: TColor; Height: Integer; Name: String; Pitch: TFontPitch; Size: Integer; Style: TFontStyles", ""},
    {"Graphics", "TPen", "TPersistent", "plain", "Color: TColor; Mode: TPenMode; Style: TPenStyle; Width: Integer", ""},
    {"Graphics", "TBrush", "TPersistent", "plain", "Color: TColor; Style: TBrushStyle", ""},
    {"Graphics", "TCanvas", "TPersistent", "plain", "Brush: TBrush; Font: TFont; Pen: TPen",
     "procedure Draw(X, Y: Integer; Graphic: TGraphic)|procedure Ellipse(X1, Y1, X2, Y2: Integer)|"
     "procedure LineTo(X, Y: Integer)|procedure MoveTo(X, Y: Integer)|procedure Rectangle(X1, Y1, X2, Y2: Integer)|"
     "procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer)|"
     "procedure StretchDraw(X1, Y1, X2, Y2: Integer; Graphic: TGraphic)|"
     "function TextHeight(const Text: string): Integer|procedure TextOut(X, Y: Integer; const Text: string)|"
     "function TextWidth(const Text: string): Integer|index Pixels[Integer, Integer]: TColor|"
     "procedure FillRect(X1, Y1, X2, Y2: Integer)"},
    {"Graphics", "TGraphic", "TPersistent", "plain", "",
     "procedure LoadFromFile(const Filename: string)|procedure SaveToFile(const Filename: string)|"
     "property Height: Integer|property Width: Integer"},
    {"Graphics", "TPicture", "TPersistent", "plain", "Bitmap: TBitmap; Graphic: TGraphic",
     "procedure LoadFromFile(const Filename: string)|procedure SaveToFile(const Filename: string)|"
     "ro property Height: Integer|ro property Width: Integer"},
    {"Graphics", "TMetafile", "TGraphic", "plain", "", ""},
    {"Graphics", "TMetafileCanvas", "TCanvas", "", "", "constructor Create(AMetafile: TMetafile; ReferenceDevice: Integer)"},
    {"Graphics", "TBitmap", "TGraphic", "plain", "Transparent: Boolean", "ro property Canvas: TCanvas"},

    // forms
    {"Forms", "TControl", "TComponent", "owner",
     "Left: Integer; Top: Integer; Width: Integer; Height: Integer; Align: TAlign; Anchors: TAnchors; "
     "Visible: Boolean; Enabled: Boolean; Hint: String; ShowHint: Boolean; Font: TFont; Color: TColor; "
     "Cursor: Integer; Tag: Integer; ClientWidth: Integer; ClientHeight: Integer",
     "property Parent: TWinControl|procedure Hide|procedure Show|"
     "procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)|event OnCanResize|event OnClick|"
     "event OnDblClick|event OnMouseDown|event OnMouseMove|event OnMouseUp|event OnResize|procedure Repaint|"
     "procedure Invalidate|procedure BringToFront|procedure SendToBack"},
    {"Forms", "TWinControl", "TControl", "owner", "TabOrder: Integer; TabStop: Boolean",
     "procedure SetFocus|function Focused: Boolean|event OnEnter|event OnExit|event OnKeyDown|event OnKeyPress|"
     "event OnKeyUp"},
    {"Forms", "TCustomControl", "TWinControl", "owner", "", ""},
    {"Forms", "TGraphicControl", "TControl", "owner", "", ""},
    {"Forms", "TGroupBox", "TWinControl", "owner", "Caption: String", ""},
    {"Forms", "TLabel", "TControl", "owner",
     "Caption: String; Alignment: TAlignment; AutoSize: Boolean; WordWrap: Boolean; Transparent: Boolean; "
     "Layout: TTextLayout; FocusControl: TWinControl", ""},
    {"Forms", "TEdit", "TWinControl", "owner",
     "Text: String; ReadOnly: Boolean; MaxLength: Integer; PasswordChar: Char; CharCase: TEditCharCase; "
     "AutoSelect: Boolean",
     "event OnChange|procedure Clear|procedure SelectAll|property SelText: String|property SelStart: Integer|"
     "property SelLength: Integer"},
    {"Forms", "TMemo", "TWinControl", "owner",
     "Lines: TStrings; Text: String; ReadOnly: Boolean; MaxLength: Integer; ScrollBars: TScrollStyle; "
     "WordWrap: Boolean; Alignment: TAlignment",
     "event OnChange|procedure Clear|procedure SelectAll|property SelText: String"},
    {"Forms", "TCustomComboBox", "TWinControl", "owner", "",
     "property DroppedDown: Boolean|property ItemIndex: Integer|event OnChange|event OnDropDown|event OnCloseUp"},
    {"Forms", "TComboBox", "TCustomComboBox", "owner",
     "Items: TStrings; Text: String; Style: TComboBoxStyle; Sorted: Boolean; MaxLength: Integer; "
     "DropDownCount: Integer", ""},
    {"Forms", "TButton", "TWinControl", "owner",
     "Caption: String; ModalResult: Integer; Default: Boolean; Cancel: Boolean", "procedure Click"},
    {"Forms", "TCheckBox", "TWinControl", "owner",
     "Caption: String; Checked: Boolean; State: TCheckBoxState; AllowGrayed: Boolean; Alignment: TLeftRight", ""},
    {"Forms", "TRadioButton", "TWinControl", "owner", "Caption: String; Checked: Boolean; Alignment: TLeftRight", ""},
    {"Forms", "TCustomListBox", "TWinControl", "owner", "",
     "property ItemIndex: Integer|ro property SelCount: Integer|index Selected[Integer]: Boolean|procedure Clear"},
    {"Forms", "TListBox", "TCustomListBox", "owner",
     "Items: TStrings; MultiSelect: Boolean; Sorted: Boolean; Style: TListBoxStyle; Columns: Integer; "
     "ItemHeight: Integer", ""},
    {"Forms", "TControlScrollBar", "TPersistent", "", "Position: Integer; Range: Integer; Visible: Boolean", ""},
    {"Forms", "TScrollingWinControl", "TWinControl", "owner", "", ""},
    {"Forms", "TScrollBox", "TScrollingWinControl", "owner", "BorderStyle: TBorderStyle", ""},
    {"Forms", "TCustomForm", "TScrollingWinControl", "owner", "",
     "procedure Close|procedure Hide|procedure Show|function ShowModal: Integer|event OnActivate|event OnClose|"
     "event OnCloseQuery|event OnCreate|event OnDestroy|event OnDeactivate|event OnHide|event OnPaint|"
     "event OnShow|ro property Canvas: TCanvas|property ModalResult: Integer"},
    {"Forms", "TForm", "TCustomForm", "owner",
     "Caption: String; BorderStyle: TFormBorderStyle; Position: TPosition; WindowState: TWindowState; "
     "FormStyle: TFormStyle; BorderIcons: TBorderIcons; KeyPreview: Boolean; ActiveControl: TWinControl", ""},
    {"Forms", "TDataModule", "TComponent", "owner", "", ""},
    {"Forms", "TApplication", "TComponent", "",
     "Title: String",
     "procedure Minimize|procedure ProcessMessages|procedure Restore|ro property ExeName: String"},

    // extended controls
    {"ExtCtrls", "TShape", "TGraphicControl", "owner", "Brush: TBrush; Pen: TPen; Shape: TShapeType", ""},
    {"ExtCtrls", "TPaintBox", "TGraphicControl", "owner", "", "event OnPaint|ro property Canvas: TCanvas"},
    {"ExtCtrls", "TImage", "TGraphicControl", "owner",
     "Picture: TPicture; Stretch: Boolean; Center: Boolean; AutoSize: Boolean; Transparent: Boolean",
     "ro property Canvas: TCanvas"},
    {"ExtCtrls", "TBevel", "TGraphicControl", "owner", "Shape: TBevelShape; Style: TBevelStyle", ""},
    {"ExtCtrls", "TTimer", "TComponent", "owner", "Enabled: Boolean; Interval: Integer; Tag: Integer",
     "event OnTimer"},
    {"ExtCtrls", "TPanel", "TCustomControl", "owner",
     "Caption: String; Alignment: TAlignment; BevelInner: TBevelCut; BevelOuter: TBevelCut; "
     "BevelWidth: Integer; BorderStyle: TBorderStyle; BorderWidth: Integer", ""},
    {"ExtCtrls", "TSplitter", "TGraphicControl", "owner", "MinSize: Integer; ResizeStyle: TResizeStyle; Beveled: Boolean",
     ""},
    {"ExtCtrls", "TBitBtn", "TButton", "owner",
     "Glyph: TBitmap; Kind: TBitBtnKind; Layout: TButtonLayout; Spacing: Integer; NumGlyphs: TNumGlyphs", ""},
    {"ExtCtrls", "TSpeedButton", "TGraphicControl", "owner",
     "Caption: String; Down: Boolean; Flat: Boolean; GroupIndex: Integer; AllowAllUp: Boolean; Glyph: TBitmap; "
     "Layout: TButtonLayout; NumGlyphs: TNumGlyphs", "procedure Click"},
    {"ExtCtrls", "TCheckListBox", "TCustomListBox", "owner", "Items: TStrings; Sorted: Boolean",
     "index Checked[Integer]: Boolean"},
    {"ExtCtrls", "TTabControl", "TWinControl", "owner", "Tabs: TStrings; TabIndex: Integer; TabPosition: TTabPosition",
     "event OnChange|event OnChanging"},
    {"ExtCtrls", "TTabSheet", "TWinControl", "owner", "Caption: String; TabVisible: Boolean; PageIndex: Integer",
     "property PageControl: TPageControl"},
    {"ExtCtrls", "TPageControl", "TWinControl", "owner", "ActivePage: TTabSheet; TabPosition: TTabPosition",
     "procedure SelectNextPage(GoForward: Boolean)|ro property PageCount: Integer|"
     "roindex Pages[Integer]: TTabSheet|property ActivePageIndex: Integer|event OnChange|event OnChanging"},
    {"ExtCtrls", "TStatusPanel", "TPersistent", "",
     "Text: String; Width: Integer; Alignment: TAlignment; Bevel: TStatusPanelBevel; Style: TStatusPanelStyle", ""},
    {"ExtCtrls", "TStatusPanels", "TPersistent", "", "",
     "function Add: TStatusPanel|roindex Items[Integer]: TStatusPanel|ro property Count: Integer|procedure Clear"},
    {"ExtCtrls", "TStatusBar", "TWinControl", "owner",
     "Panels: TStatusPanels; SimplePanel: Boolean; SimpleText: String; SizeGrip: Boolean", ""},
    {"ExtCtrls", "TTreeNode", "TPersistent", "", "",
     "procedure Delete|function EditText: Boolean|ro property Count: Integer|property Data: Pointer|"
     "property ImageIndex: Integer|property SelectedIndex: Integer|property StateIndex: Integer|"
     "property Text: String|ro property Parent: TTreeNode|ro property Level: Integer|ro property Index: Integer|"
     "property Expanded: Boolean|property Selected: Boolean|roindex Item[Integer]: TTreeNode"},
    {"ExtCtrls", "TTreeNodes", "TPersistent", "", "",
     "function Add(Node: TTreeNode; const S: string): TTreeNode|"
     "function AddChild(Node: TTreeNode; const S: string): TTreeNode|procedure BeginUpdate|procedure Clear|"
     "procedure Delete(Node: TTreeNode)|procedure EndUpdate|ro property Count: Integer|"
     "rodefault Item[Integer]: TTreeNode"},
    {"ExtCtrls", "TTreeView", "TWinControl", "owner",
     "ReadOnly: Boolean; ShowLines: Boolean; ShowRoot: Boolean; ShowButtons: Boolean; SortType: TSortType",
     "procedure FullCollapse|procedure FullExpand|ro property Items: TTreeNodes|property Selected: TTreeNode|"
     "property TopItem: TTreeNode|event OnChange"},
    {"ExtCtrls", "TTrackBar", "TWinControl", "owner",
     "Max: Integer; Min: Integer; Position: Integer; Frequency: Integer; Orientation: TTrackBarOrientation; "
     "TickMarks: TTickMark; TickStyle: TTickStyle", "event OnChange"},
    {"ExtCtrls", "TProgressBar", "TWinControl", "owner",
     "Max: Integer; Min: Integer; Position: Integer; Step: Integer; Orientation: TProgressBarOrientation; "
     "Smooth: Boolean", "procedure StepIt|procedure StepBy(Delta: Integer)"},
    {"ExtCtrls", "TListColumn", "TPersistent", "", "Caption: String; Width: Integer; Alignment: TAlignment", ""},
    {"ExtCtrls", "TListColumns", "TPersistent", "", "",
     "function Add: TListColumn|rodefault Items[Integer]: TListColumn|ro property Count: Integer"},
    {"ExtCtrls", "TListItem", "TPersistent", "", "",
     "procedure Delete|function EditCaption: Boolean|property Caption: String|property Checked: Boolean|"
     "property Data: Pointer|property ImageIndex: Integer|property Selected: Boolean|"
     "property StateIndex: Integer|property SubItems: TStrings|ro property Index: Integer"},
    {"ExtCtrls", "TListItems", "TPersistent", "", "",
     "function Add: TListItem|procedure BeginUpdate|procedure Clear|procedure Delete(Index: Integer)|"
     "procedure EndUpdate|ro property Count: Integer|rodefault Item[Integer]: TListItem"},
    {"ExtCtrls", "TIconOptions", "TPersistent", "",
     "Arrangement: TIconArrangement; AutoArrange: Boolean; WrapText: Boolean", ""},
    {"ExtCtrls", "TListView", "TWinControl", "owner",
     "Columns: TListColumns; Items: TListItems; ViewStyle: TViewStyle; ReadOnly: Boolean; RowSelect: Boolean; "
     "MultiSelect: Boolean; Checkboxes: Boolean; GridLines: Boolean; IconOptions: TIconOptions",
     "property Selected: TListItem|property ItemIndex: Integer|ro property SelCount: Integer|event OnChange"},
    {"ExtCtrls", "TToolButton", "TGraphicControl", "owner",
     "Caption: String; Down: Boolean; Style: TToolButtonStyle; ImageIndex: Integer; Grouped: Boolean", ""},
    {"ExtCtrls", "TToolBar", "TWinControl", "owner",
     "ButtonHeight: Integer; ButtonWidth: Integer; Flat: Boolean; ShowCaptions: Boolean", ""},
    {"ExtCtrls", "TMonthCalColors", "TPersistent", "",
     "BackColor: TColor; TextColor: TColor; TitleBackColor: TColor; TitleTextColor: TColor; "
     "MonthBackColor: TColor; TrailingTextColor: TColor", ""},
    {"ExtCtrls", "TDateTimePicker", "TWinControl", "owner",
     "Date: TDateTime; Time: TDateTime; DateTime: TDateTime; Kind: TDateTimeKind; DateMode: TDTDateMode; "
     "DateFormat: TDTDateFormat; CalAlignment: TDTCalAlignment; Checked: Boolean; ShowCheckbox: Boolean; "
     "MaxDate: TDateTime; MinDate: TDateTime; CalColors: TMonthCalColors", "event OnChange"},
    {"ExtCtrls", "TMonthCalendar", "TWinControl", "owner",
     "Date: TDateTime; MultiSelect: Boolean; FirstDayOfWeek: TCalDayOfWeek; ShowToday: Boolean; "
     "WeekNumbers: Boolean; CalColors: TMonthCalColors", "event OnChange"},
    {"ExtCtrls", "TCustomRichEdit", "TWinControl", "owner", "", ""},
    {"ExtCtrls", "TRichEdit", "TCustomRichEdit", "owner",
     "Lines: TStrings; Text: String; ReadOnly: Boolean; WordWrap: Boolean; ScrollBars: TScrollStyle; "
     "PlainText: Boolean; MaxLength: Integer", "event OnChange"},

    // dialogs
    {"Dialogs", "TCommonDialog", "TComponent", "owner", "Tag: Integer", "function Execute: Boolean"},
    {"Dialogs", "TOpenDialog", "TCommonDialog", "owner",
     "DefaultExt: String; FileName: String; Filter: String; FilterIndex: Integer; InitialDir: String; "
     "Title: String; Options: TOpenOptions", "ro property Files: TStrings"},
    {"Dialogs", "TSaveDialog", "TCommonDialog", "owner",
     "DefaultExt: String; FileName: String; Filter: String; FilterIndex: Integer; InitialDir: String; "
     "Title: String; Options: TOpenOptions", "ro property Files: TStrings"},
    {"Dialogs", "TColorDialog", "TCommonDialog", "owner", "Color: TColor; Options: TColorDialogOptions", ""},
    {"Dialogs", "TFontDialog", "TCommonDialog", "owner",
     "Font: TFont; Options: TFontDialogOptions; Device: TFontDialogDevice; MinFontSize: Integer; "
     "MaxFontSize: Integer", ""},
    {"Dialogs", "TPrintDialog", "TCommonDialog", "owner",
     "Copies: Integer; FromPage: Integer; ToPage: Integer; MinPage: Integer; MaxPage: Integer; "
     "Options: TPrintDialogOptions; PrintRange: TPrintRange; Collate: Boolean; PrintToFile: Boolean", ""},
    {"Dialogs", "TPrinterSetupDialog", "TCommonDialog", "owner", "", ""},
};
// clang-format on

TfsEventKind eventKind(const QString& name)
{
    // Built once on first use. Only event names needing a special argument shape are listed, and
    // OnMouseDown and OnMouseUp share one kind, as do OnKeyDown and OnKeyUp.
    static const QHash<QString, TfsEventKind> kinds{{QStringLiteral("ONCANRESIZE"), TfsEventKind::CanResize},
                                                    {QStringLiteral("ONMOUSEDOWN"), TfsEventKind::Mouse},
                                                    {QStringLiteral("ONMOUSEUP"), TfsEventKind::Mouse},
                                                    {QStringLiteral("ONMOUSEMOVE"), TfsEventKind::MouseMove},
                                                    {QStringLiteral("ONKEYDOWN"), TfsEventKind::Key},
                                                    {QStringLiteral("ONKEYUP"), TfsEventKind::Key},
                                                    {QStringLiteral("ONKEYPRESS"), TfsEventKind::KeyPress},
                                                    {QStringLiteral("ONCLOSE"), TfsEventKind::Close},
                                                    {QStringLiteral("ONCLOSEQUERY"), TfsEventKind::CloseQuery},
                                                    // (Sender, var AllowChange): the close query's shape.
                                                    {QStringLiteral("ONCHANGING"), TfsEventKind::CloseQuery}};
    // Lookup is by upper-case name, so "OnChanging" finds ONCHANGING and gives CloseQuery. Any
    // name not listed, such as "OnClick", gives Notify.
    return kinds.value(name.toUpper(), TfsEventKind::Notify);
}

// Gives the visual side of a script object for property and method access. A null pointer or an
// object that is not a TVisualObject fails the dynamic_cast and throws EInvalidCast instead of
// being dereferenced.
TVisualObject& visual(TObject* o)
{
    // Cast down from the script's TObject to the visual interface.
    auto* v = dynamic_cast<TVisualObject*>(o);
    // Reached for a null pointer as well as for a non-visual object.
    if (!v)
        throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    // Return the checked object by reference.
    return *v;
}

// The object's work, then any error an event procedure raised meanwhile.
template <typename F>
auto visualCall(F f)
{
    // Splits on the callable's return type, since a void result cannot be stored and returned.
    if constexpr (std::is_void_v<decltype(f())>) {
        // Do the visual work first; changing a control can fire its event procedures during this
        // call.
        f();
        // Raise an error kept by a handler fired during f, so it surfaces in the script as if this
        // call had thrown. If f itself throws, the kept error stays pending for a later call.
        fsRaiseEventError();
    } else {
        // Keep the result so a kept event error is raised before the value is returned.
        auto r = f();
        // Same check as the void path, so both kinds of call report handler errors the same way.
        fsRaiseEventError();
        // Only returned when no event error was pending.
        return r;
    }
}

// One member declaration split into its kind and the text after the kind's prefix.
struct Declared {
    // The kind decides which Add* call registerRow uses and how the catalogue prints the member.
    QString kind; // "method", "property", "ro property", "index", "roindex", "default", "rodefault", "event"
    // The declaration with its prefix removed and trimmed, for example "Height: Integer" or
    // "Pixels[Integer, Integer]: TColor".
    QString text; // the rest
};

// Classifies a member by its leading word. For example, "ro property Width: Integer" gives kind
// "ro property" and text "Width: Integer".
Declared splitMember(const QString& member)
{
    // The prefixes carry their trailing space, so a method whose name merely begins with one of
    // these words is not mistaken for it.
    static const char* const prefixes[] = {"ro property ", "property ", "roindex ", "index ",
                                           "rodefault ",   "default ",  "event "};
    // The first matching prefix decides the kind.
    for (const char* p : prefixes) {
        // Each candidate prefix is compared as text against the member.
        const QString prefix = QString::fromLatin1(p);
        // Only a match at the very start of the member counts.
        if (member.startsWith(prefix))
            return {prefix.trimmed(), member.mid(prefix.size()).trimmed()};
    }
    // Anything without a prefix is a method or constructor declaration, kept whole, for example
    // "procedure Clear".
    return {QStringLiteral("method"), member};
}

// "Name: Type" → name, type.
std::pair<QString, QString> nameAndType(const QString& text)
{
    // The type is whatever follows the last colon, so "Height: Integer" gives ("Height",
    // "Integer").
    const int colon = text.lastIndexOf(u':');
    return {text.left(colon).trimmed(), text.mid(colon + 1).trimmed()};
}

// The text of the error a constructor raises when no visual backend is set.
QString windowsNeedDesktop(const QString& className)
{
    // Only the class name varies in this message.
    return QStringLiteral("Cannot create %1: windows, controls and graphics objects need the desktop program "
                          "(ormivex); ormivex-run has no windows")
        .arg(className);
}

// The constructor callable for one class. The backend is read when the script calls Create, not
// when the class is declared, so classes can be declared and type-checked without windows.
TfsCallMethod constructorFor(const QString& className)
{
    // The class name is captured, so every class gets its own callable even though they share this
    // code.
    return [className](TObject*, TfsClassVariable*, const QString&, TfsCallArgs a) -> Variant {
        // Read at call time, since fsSetVisualBackend may change the backend between declaration
        // and use.
        TVisualBackend* backend = g_backend;
        // No backend means no windows can be made, so creation stops here.
        if (!backend)
            throw ScriptError(windowsNeedDesktop(className), QStringLiteral("EInvalidOperation"));
        // The owner is the first argument when it is a TComponent. A plain Create has no arguments
        // and gives no owner; an object that is not a component gives a null owner; toObject
        // throws for a freed object or a non-object.
        TComponent* owner = a.empty() ? nullptr : dynamic_cast<TComponent*>(a[0].toObject());
        // Creation runs inside visualCall, so an event error raised while the object is built is
        // reported by this Create.
        return visualCall([&] { return Variant(backend->create(className, owner)); });
    };
}

// Declares one table row as a script class: published properties first, then the constructor
// chosen by the ctor field, then each member by its kind.
void registerRow(TfsScript* s, const ClassRow& row)
{
    // The class name, used for the class and its constructors.
    const QString name = QString::fromLatin1(row.name);
    // Collected first because AddClass takes every published property at once.
    std::vector<TfsPublishedProperty> published;
    // Each ';'-separated part is one "Name: Type" pair.
    for (const QString& part : QString::fromLatin1(row.published).split(u';', Qt::SkipEmptyParts)) {
        // Split the part at its last colon.
        const auto [prop, type] = nameAndType(part);
        // Captured by the accessors below, which pass the upper-case name to the visual object.
        const QString upper = prop.toUpper();
        // The script's type for the declared type name, resolved here during declaration.
        const TfsVarType typ = s->TypeOf(type);
        // Each published accessor goes through visual(o), so it fails with EInvalidCast on a
        // non-visual object, and through visualCall, so handler errors surface.
        published.push_back(
            {prop, typ, type, [upper](TObject* o) { return visualCall([&] { return visual(o).getProperty(upper); }); },
             [upper](TObject* o, const Variant& v) { visualCall([&] { visual(o).setProperty(upper, v); }); }});
    }
    // The class is created together with its ancestor and published properties.
    TfsClassVariable* c = s->AddClass(name, QString::fromLatin1(row.ancestor), published);
    // Without a class there is nothing to attach the constructor and members to, so the rest of
    // the row is skipped.
    if (!c)
        return;
    // Chooses between the two constructor forms below.
    const QString ctor = QString::fromLatin1(row.ctor);
    // "owner" declares Create(AOwner: TComponent), "plain" declares Create; both use
    // constructorFor with this class's name.
    if (ctor == QLatin1String("owner"))
        c->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), constructorFor(name));
    else if (ctor == QLatin1String("plain"))
        c->AddConstructor(QStringLiteral("constructor Create"), constructorFor(name));

    // One callable shared by every method and by the indexed and default properties below. The
    // visual object receives the member name and dispatches on it in callMethod.
    const TfsCallMethod call = [](TObject* o, TfsClassVariable*, const QString& method, TfsCallArgs a) {
        // The call is routed through visualCall so handler errors are raised afterwards.
        return visualCall([&] { return visual(o).callMethod(method, a); });
    };
    // Members are declared in table order.
    for (const QString& member : QString::fromLatin1(row.members).split(u'|', Qt::SkipEmptyParts)) {
        // Classify the member by its prefix.
        const Declared d = splitMember(member);
        // Plain declarations are either constructors or methods.
        if (d.kind == QLatin1String("method")) {
            // A constructor written among the members, such as TMetafileCanvas's, also creates
            // through the backend under this class's name.
            if (d.text.startsWith(QLatin1String("constructor ")))
                c->AddConstructor(d.text, constructorFor(name));
            else
                c->AddMethod(d.text, call);
        } else if (d.kind.endsWith(QLatin1String("property"))) {
            // The text after the prefix is "Name: Type".
            const auto [prop, type] = nameAndType(d.text);
            // The accessors below pass the upper-case name to the visual object.
            const QString upper = prop.toUpper();
            // Left empty for "ro property", which makes the property read-only; only a plain
            // "property" gets a setter.
            TfsSetValueEvent set;
            // Only the writable kind gets a setter.
            if (d.kind == QLatin1String("property"))
                set = [upper](TObject* o, TfsClassVariable*, const QString&, const Variant& v) {
                    // Writes go through the visual object, with handler errors raised afterwards.
                    visualCall([&] { visual(o).setProperty(upper, v); });
                };
            // Every property kind gets a getter; the setter may be empty.
            c->AddProperty(
                prop, type,
                [upper](TObject* o, TfsClassVariable*, const QString&) {
                    // Reads go through the visual object, with handler errors raised afterwards.
                    return visualCall([&] { return visual(o).getProperty(upper); });
                },
                set);
        } else if (d.kind.endsWith(QLatin1String("index")) || d.kind.endsWith(QLatin1String("default"))) {
            // "Name[Types]: Type"
            const int open = d.text.indexOf(u'['), close = d.text.indexOf(u']');
            // For "Pixels[Integer, Integer]: TColor", the name is "Pixels".
            const QString prop = d.text.left(open).trimmed();
            // For that same example, the parameter types are "Integer, Integer".
            const QString params = d.text.mid(open + 1, close - open - 1);
            // The type is taken after the first colon past ']', giving "TColor" even when the
            // parameter list contains colons.
            const QString type = d.text.mid(d.text.indexOf(u':', close) + 1).trimmed();
            // The "roindex" and "rodefault" kinds declare no write access.
            const bool readOnly = d.kind.startsWith(QLatin1String("ro"));
            // The "default" kinds make the property the class's default, so obj[i] reaches it.
            if (d.kind.endsWith(QLatin1String("default")))
                c->AddDefaultProperty(prop, params, type, call, readOnly);
            else
                c->AddIndexProperty(prop, params, type, call, readOnly);
        } else if (d.kind == QLatin1String("event")) {
            // Events are bound on the visual object under their upper-case name.
            const QString upper = d.text.toUpper();
            // Fixes the argument shape that fsFireEvent uses for this event.
            const TfsEventKind kind = eventKind(d.text);
            // When the script attaches a handler, the bridge is handed to the visual object.
            // Objects that are not visual are skipped without error.
            c->AddEvent(d.text, [upper, kind](TObject* o, TfsCustomEvent* bridge) {
                if (auto* v = dynamic_cast<TVisualObject*>(o))
                    v->bindEvent(upper, kind, bridge);
            });
        }
    }
}

// The application object: its calls need no window of their own.
class TApplicationObject : public TComponent {
public:
    // Reported as the class name of the Application object.
    QString className() const override { return QStringLiteral("TApplication"); }
    // The Title property, stored here and read and written through the accessors that
    // declareApplication puts in place.
    QString title;
};

} // namespace

// Names the bridge class for each argument shape; the catalogue shows it beside each event.
QString fsEventBridgeName(TfsEventKind kind)
{
    switch (kind) {
    case TfsEventKind::Notify: return QStringLiteral("TfsNotifyEvent");
    case TfsEventKind::Mouse: return QStringLiteral("TfsMouseEvent");
    case TfsEventKind::MouseMove: return QStringLiteral("TfsMouseMoveEvent");
    case TfsEventKind::Key: return QStringLiteral("TfsKeyEvent");
    case TfsEventKind::KeyPress: return QStringLiteral("TfsKeyPressEvent");
    case TfsEventKind::Close: return QStringLiteral("TfsCloseEvent");
    case TfsEventKind::CloseQuery: return QStringLiteral("TfsCloseQueryEvent");
    case TfsEventKind::CanResize: return QStringLiteral("TfsCanResizeEvent");
    }
    // Only reached for a value outside the listed kinds, which gives an empty name.
    return QString();
}

// Takes effect for later Create calls. Passing null makes them throw the windowsNeedDesktop error.
void fsSetVisualBackend(TVisualBackend* backend)
{
    // Stored in the shared global that constructors read at call time.
    g_backend = backend;
}

// Returns whatever fsSetVisualBackend last stored, possibly null.
TVisualBackend* fsVisualBackend()
{
    // The same global that constructors and the Application methods read.
    return g_backend;
}

// Runs a script handler for an event and copies back the arguments it may change. It returns false
// when nothing ran: no bridge, no handler, the handler already running (no re-entry, for example
// an OnChange that changes its own control), or an earlier error still kept. It returns true once
// the handler ran, even when it raised.
bool fsFireEvent(TfsCustomEvent* bridge, TfsEventKind kind, std::vector<Variant>& args)
{
    // Each of these conditions means the handler is not run at all.
    if (!bridge || !bridge->Handler || bridge->Handler->Executing || g_eventError)
        return false;
    // The handler about to run.
    TfsProcVariable* proc = bridge->Handler;
    // The handler works on a copy, so the caller's arguments change only through takeBack below,
    // and only after a run that did not raise.
    std::vector<Variant> values = args;
    // A ScriptError from the handler is caught here instead of unwinding into the code that fired
    // the event.
    try {
        // Run the handler with the copied arguments.
        proc->Call(values);
    } catch (const ScriptError& e) {
        // The handler may belong to a nested program, so climb Parent links to the main program to
        // learn whether a script is still running.
        TfsProgram* main = proc->Program();
        // Stops at the main program or when there are no more parents.
        while (main && !main->IsMainProgram)
            main = main->Parent();
        // While the script runs, the error is kept and modal loops are ended, so ShowModal returns
        // and the script's next visualCall rethrows it.
        if (main && main->IsRunning) {
            // Kept here until fsRaiseEventError or fsClearEventError takes it.
            g_eventError = std::current_exception();
            // There are modal loops to end only when a backend exists.
            if (g_backend)
                g_backend->abortModalLoops();
        } else {
            // A window left open after its script ended: nobody would receive the error.
            uiServices().messageBox(e.message());
        }
        // Reported as run, so the caller treats the event as handled.
        return true;
    }
    // Parameter i (from 0) copied back when the procedure has it as a `var` parameter.
    auto takeBack = [&](size_t i) {
        // Copied only when the caller passed that argument, the procedure declares that parameter
        // and declares it as var. A value parameter's changes never reach the caller.
        if (i < args.size() && int(i) < proc->Count() && proc->Params(int(i))->IsVarParam)
            args[i] = values[i];
    };
    // Each kind lists the argument indexes that are var parameters for its shape; Notify, Mouse
    // and MouseMove have none.
    switch (kind) {
    // A key event passes its key back at index 1.
    case TfsEventKind::Key:
    // Close also passes back only index 1.
    case TfsEventKind::Close: takeBack(1); break;
    // A key press passes back one character.
    case TfsEventKind::KeyPress:
        // Take back the character first, then normalize it.
        takeBack(1);
        // Cut to at most one character whether or not it was taken back: 'ab' becomes 'a', and
        // Null or empty text gives empty text.
        args[1] = Variant(args[1].toText().left(1));
        // Nothing further to copy for a key press.
        break;
    // Shared by OnCloseQuery and OnChanging.
    case TfsEventKind::CloseQuery:
        // The answer comes back at index 1.
        takeBack(1);
        // The answer at index 1 is turned into a Boolean for the caller.
        args[1] = Variant(args[1].toBool());
        // Nothing further to copy for this kind.
        break;
    // The resize event can change three arguments.
    case TfsEventKind::CanResize:
        // Indexes 1, 2 and 3 are copied back, each only if declared var.
        takeBack(1);
        // The second of the three.
        takeBack(2);
        // The third of the three.
        takeBack(3);
        // Nothing further to copy for a resize.
        break;
    // The remaining kinds have no var arguments.
    default: break;
    }
    // The handler ran without raising.
    return true;
}

// Called after visual work and from ProcessMessages to surface a kept handler error in the script.
void fsRaiseEventError()
{
    // Only acts when a handler error is kept.
    if (g_eventError) {
        // Copied first so the global can be cleared before throwing.
        std::exception_ptr e = g_eventError;
        // Cleared before the rethrow, so each kept error is raised once and fsFireEvent runs
        // handlers again afterwards.
        g_eventError = nullptr;
        // Throws the handler's original exception.
        std::rethrow_exception(e);
    }
}

// Drops a kept error without raising it; fsFireEvent then runs handlers again.
void fsClearEventError()
{
    // The same global that fsFireEvent fills.
    g_eventError = nullptr;
}

// Classes are declared on demand: the supplier is asked whenever the script looks up an unknown
// name.
TfsVisualClasses::TfsVisualClasses(TfsScript* s) : TfsRTTIModule(s)
{
    // The supplier receives the script and the upper-case name being looked up.
    s->SetNameSupplier([this](TfsScript& program, const QString& upperName) { return supply(program, upperName); });
}

// Declares the class named upperName, or the Application object, and returns the found item. A
// name with no row gives null.
TfsCustomVariable* TfsVisualClasses::supply(TfsScript& s, const QString& upperName)
{
    // The rows by upper-case class name, made once per process.
    static const QHash<QString, int> rows = [] {
        // The index is filled from the table once.
        QHash<QString, int> index;
        // Each row's name is stored upper-case, so lookups by upperName match whatever case the
        // script used.
        for (int i = 0; i < int(std::size(kClasses)); ++i)
            index.insert(QString::fromLatin1(kClasses[i].name).toUpper(), i);
        // The finished index, kept for the life of the process.
        return index;
    }();
    // The module that was adding items before this call, restored on exit.
    TfsRTTIModule* const adding = s.AddingModule;
    s.AddingModule = this; // items of a module: a program's Clear keeps them
    // Restores AddingModule on every exit, including when declaring throws.
    struct Restore {
        // The script whose AddingModule is restored.
        TfsScript& s;
        // The value to put back.
        TfsRTTIModule* old;
        // Runs when the scope ends, on normal return or exception.
        ~Restore() { s.AddingModule = old; }
    } restore{s, adding};
    // APPLICATION names the object, not a table row, so it has its own path.
    if (upperName == QLatin1String("APPLICATION")) {
        // Declares the object, and its class first if needed.
        declareApplication(s);
    } else {
        // Look up the row for the requested class name.
        const int row = rows.value(upperName, -1);
        // A name that is not in the table declares nothing.
        if (row < 0)
            return nullptr;
        // Declares the class along with any of its ancestors not yet declared.
        declareClass(s, row);
    }
    // Looks up what was just declared. For "TFORM" that is the class; for "APPLICATION", the
    // object.
    return s.Find(upperName);
}

// Declares one table row with the ancestors it needs.
void TfsVisualClasses::declareClass(TfsScript& s, int row)
{
    // Ancestors first (each row's ancestor comes before it in the table), so a class takes its ancestor's
    // default property as it did when every row was declared in order.
    std::vector<int> chain;
    // Walks up from the requested row, stopping at a class already declared or at an ancestor with
    // no row. For TForm with nothing declared, the chain is TForm, TCustomForm,
    // TScrollingWinControl, TWinControl, TControl, and TControl's ancestor TComponent ends the
    // walk.
    for (int i = row; i >= 0;) {
        // An already-declared class ends the walk; it and its ancestors need no work.
        if (s.Find(QString::fromLatin1(kClasses[i].name)))
            break;
        // This row still needs declaring.
        chain.push_back(i);
        // The name to find among earlier rows.
        const char* ancestor = kClasses[i].ancestor;
        // Stays -1 when no earlier row has the ancestor's name.
        int next = -1;
        // Only rows above i are searched, relying on each ancestor coming earlier in the table.
        for (int j = i; j-- > 0;)
            if (qstrcmp(kClasses[j].name, ancestor) == 0) {
                // The nearest earlier row with the ancestor's name.
                next = j;
                // The first match found is used.
                break;
            }
        // -1 ends the walk.
        i = next;
    }
    // Declared in reverse, so every ancestor exists before the class that names it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Declares one row of the chain.
        registerRow(&s, kClasses[*it]);
        // Declaring TApplication also creates the Application object.
        if (qstrcmp(kClasses[*it].name, "TApplication") == 0)
            declareApplication(s);
    }
}

// Creates the Application object at most once per module, declaring the TApplication class first
// if needed.
void TfsVisualClasses::declareApplication(TfsScript& s)
{
    // Already made by this module.
    if (application_)
        return;
    // The same script, used through a pointer for the remaining calls.
    TfsScript* const script = &s;
    // The object exists in both programs; its calls go through the UI services.
    if (!s.Find(QStringLiteral("TApplication"))) {
        // Declaring the class declares the object.
        for (int i = 0; i < int(std::size(kClasses)); ++i)
            if (qstrcmp(kClasses[i].name, "TApplication") == 0)
                declareClass(s, i);
        // declareClass has already reached this function again with the class present and made the
        // object, so there is nothing left to do.
        return;
    }
    // The class whose member handlers are replaced below.
    TfsClassVariable* app = script->FindClass(QStringLiteral("TApplication"));
    // Only when the class exists and no item is already named Application.
    if (app && !script->Find(QStringLiteral("Application"))) {
        // Owned by application_ below once it is set up.
        auto* object = new TApplicationObject;
        // Named for the script, under the same name it is added with.
        object->setName(QStringLiteral("Application"));
        // The class row above made its members call the visual interface; the application object
        // answers them here instead.
        for (int i = 0; i < app->MemberCount(); ++i) {
            // Each member of the class: methods and properties are both rewired.
            TfsCustomHelper* m = app->Members(i);
            // Methods get one replacement callable that checks the upper-case method name.
            if (m->Kind() == TfsItemKind::Method) {
                // ProcessMessages runs the UI event loop, then raises any error a handler kept
                // meanwhile. Minimize and Restore need a backend and otherwise do nothing. Every
                // method returns Empty.
                static_cast<TfsMethodHelper*>(m)->OnCall = [](TObject* o, TfsClassVariable*, const QString& name,
                                                              TfsCallArgs) -> Variant {
                    // Lets the UI handle pending events, which can fire event handlers.
                    if (name == QLatin1String("PROCESSMESSAGES")) {
                        // Handled through the UI services, so it also works without a backend.
                        uiServices().processEvents();
                        // Raises any error a handler fired during processing kept.
                        fsRaiseEventError();
                    } else if (name == QLatin1String("MINIMIZE") && g_backend) {
                        // Only reached when a backend is set.
                        g_backend->minimize();
                    } else if (name == QLatin1String("RESTORE") && g_backend) {
                        // Only reached when a backend is set.
                        g_backend->restore();
                    }
                    // None of these methods has a result.
                    return Variant();
                };
            } else if (auto* p = dynamic_cast<TfsPropertyHelper*>(m)) {
                // Captured by the getter, which distinguishes ExeName from Title by upper-case
                // name.
                const QString upper = p->UpperName();
                // ExeName gives the program's file path; any other property gives the stored
                // title. An object that is not the application object gives empty text.
                auto get = [upper](TObject* o) -> Variant {
                    // Null when the object is not the application object.
                    auto* a = dynamic_cast<TApplicationObject*>(o);
                    // ExeName does not depend on the object.
                    if (upper == QLatin1String("EXENAME"))
                        return Variant(QCoreApplication::applicationFilePath());
                    // The stored title, or empty text without an application object.
                    return Variant(a ? a->title : QString());
                };
                // A published property (Title) has a published getter and gets the replaced getter
                // and setter. The read-only ExeName has none and gets only the replaced
                // OnGetValue.
                if (p->PublishedGet) {
                    // The published getter now reads the application object.
                    p->PublishedGet = get;
                    // Writes only to the application object and stores the text, with Null giving
                    // empty text.
                    p->PublishedSet = [](TObject* o, const Variant& v) {
                        // Any other object is ignored.
                        if (auto* a = dynamic_cast<TApplicationObject*>(o))
                            a->title = v.toText();
                    };
                } else {
                    // The read-only property's getter uses the same lookup as the published one.
                    p->OnGetValue = [get](TObject* o, TfsClassVariable*, const QString&) { return get(o); };
                }
            }
        }
        // The module owns the object from here on; a set application_ also stops later calls
        // early.
        application_.reset(object);
        // Makes the object visible to the script as Application.
        script->AddObject(QStringLiteral("Application"), object);
    }
}

// Describes every table row, in table order, without a script: name, ancestor, unit, published
// parts, and member texts as declared.
std::vector<TfsVisualClassInfo> fsVisualClassCatalogue()
{
    // One entry per row.
    std::vector<TfsVisualClassInfo> out;
    // Every row is described, declared or not.
    for (const ClassRow& row : kClasses) {
        // Filled from this row alone.
        TfsVisualClassInfo info;
        // The class name as written in the table.
        info.name = QString::fromLatin1(row.name);
        // The ancestor name as written.
        info.ancestor = QString::fromLatin1(row.ancestor);
        // The unit the row belongs to.
        info.module = QString::fromLatin1(row.module);
        for (const QString& part : QString::fromLatin1(row.published).split(u';', Qt::SkipEmptyParts))
            info.published << part.trimmed();
        // Listed first as the same declaration text registerRow uses.
        const QString ctor = QString::fromLatin1(row.ctor);
        if (ctor == QLatin1String("owner"))
            info.members << QStringLiteral("constructor Create(AOwner: TComponent)");
        else if (ctor == QLatin1String("plain"))
            info.members << QStringLiteral("constructor Create");
        // Each member is listed in table order.
        for (const QString& member : QString::fromLatin1(row.members).split(u'|', Qt::SkipEmptyParts)) {
            // Classified the same way registerRow classifies it.
            const Declared d = splitMember(member);
            // Events show their bridge class, for example "event OnChanging (TfsCloseQueryEvent)".
            // Methods appear as written; other kinds are rejoined as, for example, "ro property
            // Canvas: TCanvas".
            if (d.kind == QLatin1String("event"))
                info.members << QStringLiteral("event %1 (%2)").arg(d.text, fsEventBridgeName(eventKind(d.text)));
            else if (d.kind == QLatin1String("method"))
                info.members << d.text;
            else
                info.members << d.kind + u' ' + d.text;
        }
        // Moved into the result, which keeps table order.
        out.push_back(std::move(info));
    }
    // The full catalogue.
    return out;
}

} // namespace ormivex
