// Constants, enumerations, sets and type names of the class-library modules beyond the non-visual classes.
#include "engine/class_names.h"

#include "platform/ui_services.h"

namespace ormivex {

namespace {

struct NamedValue {
    const char* name;
    int value;
};

// Registers each name as an Integer constant with the script, in list order. A name becomes a
// QString through Latin-1, so the names here must be plain ASCII.
void addIntConsts(TfsScript* s, std::initializer_list<NamedValue> values)
{
    for (const NamedValue& v : values)
        s->AddConst(QString::fromLatin1(v.name), QStringLiteral("Integer"), Variant(v.value));
}

// The member names go over as one comma-separated string, and AddEnum splits them. The same
// applies to addSet below, which declares a set type over the listed names instead of a plain
// enumeration.
void addEnum(TfsScript* s, const char* type, const char* names)
{
    s->AddEnum(QString::fromLatin1(type), QString::fromLatin1(names));
}

void addSet(TfsScript* s, const char* type, const char* names)
{
    s->AddEnumSet(QString::fromLatin1(type), QString::fromLatin1(names));
}

// System colours are the colour index with the high byte set.
constexpr int sysColor(int index)
{
    // The unsigned OR keeps the shift-free bit pattern, for example sysColor(5) gives 0xFF000005.
    // Every value from here has the high byte 0xFF, so as an int it is negative and cannot collide
    // with the RGB constants, whose high byte is 0x00.
    return int(0xFF000000u | unsigned(index));
}

} // namespace

// Registers the graphics names: colour constants first, then the font, pen and brush types. The
// constructor only adds names, so constructing it once per script is enough.
TfsGraphicsNames::TfsGraphicsNames(TfsScript* s) : TfsRTTIModule(s)
{
    // Colours are stored with red in the low byte and blue in the third byte, as clRed 0x0000FF
    // and clBlue 0xFF0000 show. clLtGray and clSilver share one value, and so do clDkGray and
    // clGray, so a script cannot tell those names apart by value.
    addIntConsts(s, {
                        {"clBlack", 0x000000},
                        {"clMaroon", 0x000080},
                        {"clGreen", 0x008000},
                        {"clOlive", 0x008080},
                        {"clNavy", 0x800000},
                        {"clPurple", 0x800080},
                        {"clTeal", 0x808000},
                        {"clGray", 0x808080},
                        {"clSilver", 0xC0C0C0},
                        {"clRed", 0x0000FF},
                        {"clLime", 0x00FF00},
                        {"clYellow", 0x00FFFF},
                        {"clBlue", 0xFF0000},
                        {"clFuchsia", 0xFF00FF},
                        {"clAqua", 0xFFFF00},
                        {"clLtGray", 0xC0C0C0},
                        {"clDkGray", 0x808080},
                        {"clWhite", 0xFFFFFF},
                        {"clMoneyGreen", 0xC0DCC0},
                        {"clSkyBlue", 0xF0CAA6},
                        {"clCream", 0xF0FBFF},
                        {"clMedGray", 0xA4A0A0},
                        {"clNone", 0x1FFFFFFF},
                        {"clDefault", 0x20000000},
                        {"clScrollBar", sysColor(0)},
                        {"clBackground", sysColor(1)},
                        {"clActiveCaption", sysColor(2)},
                        {"clInactiveCaption", sysColor(3)},
                        {"clMenu", sysColor(4)},
                        {"clWindow", sysColor(5)},
                        {"clWindowFrame", sysColor(6)},
                        {"clMenuText", sysColor(7)},
                        {"clWindowText", sysColor(8)},
                        {"clCaptionText", sysColor(9)},
                        {"clActiveBorder", sysColor(10)},
                        {"clInactiveBorder", sysColor(11)},
                        {"clAppWorkSpace", sysColor(12)},
                        {"clHighlight", sysColor(13)},
                        {"clHighlightText", sysColor(14)},
                        {"clBtnFace", sysColor(15)},
                        {"clBtnShadow", sysColor(16)},
                        {"clGrayText", sysColor(17)},
                        {"clBtnText", sysColor(18)},
                        {"clInactiveCaptionText", sysColor(19)},
                        {"clBtnHighlight", sysColor(20)},
                        {"cl3DDkShadow", sysColor(21)},
                        {"cl3DLight", sysColor(22)},
                        {"clInfoText", sysColor(23)},
                        {"clInfoBk", sysColor(24)},
                        {"clHotLight", sysColor(26)},
                        {"clGradientActiveCaption", sysColor(27)},
                        {"clGradientInactiveCaption", sysColor(28)},
                        {"clMenuHighlight", sysColor(29)},
                        {"clMenuBar", sysColor(30)},
                    });
    // TFontStyles is registered as a set rather than an enumeration, so a script can hold several
    // of fsBold, fsItalic, fsUnderline and fsStrikeout at once.
    addSet(s, "TFontStyles", "fsBold, fsItalic, fsUnderline, fsStrikeout");
    addEnum(s, "TFontPitch", "fpDefault, fpVariable, fpFixed");
    addEnum(s, "TPenStyle", "psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame");
    addEnum(s, "TPenMode",
            "pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, "
            "pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor");
    addEnum(s, "TBrushStyle",
            "bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, "
            "bsDiagCross");
}

// Registers the forms names: modal results, cursors, border styles, alignments and virtual-key
// codes as Integer constants, then the form-related type names, sets and enumerations.
TfsFormsNames::TfsFormsNames(TfsScript* s) : TfsRTTIModule(s)
{
    // These are plain Integer constants with no type tying them to a group. Several share a value:
    // mrNone, crDefault, bsNone and taLeftJustify are all 0, and crSize and crSizeAll are both
    // -22. A script comparing a cursor with a modal result therefore compiles and compares the
    // numbers.
    addIntConsts(s, {
                        {"mrNone", 0},        {"mrOk", 1},           {"mrCancel", 2},       {"mrAbort", 3},
                        {"mrRetry", 4},       {"mrIgnore", 5},       {"mrYes", 6},          {"mrNo", 7},
                        {"mrAll", 8},         {"mrNoToAll", 9},      {"mrYesToAll", 10},    {"crDefault", 0},
                        {"crNone", -1},       {"crArrow", -2},       {"crCross", -3},       {"crIBeam", -4},
                        {"crSize", -22},      {"crSizeNESW", -6},    {"crSizeNS", -7},      {"crSizeNWSE", -8},
                        {"crSizeWE", -9},     {"crUpArrow", -10},    {"crHourGlass", -11},  {"crDrag", -12},
                        {"crNoDrop", -13},    {"crHSplit", -14},     {"crVSplit", -15},     {"crMultiDrag", -16},
                        {"crSQLWait", -17},   {"crNo", -18},         {"crAppStart", -19},   {"crHelp", -20},
                        {"crHandPoint", -21}, {"crSizeAll", -22},    {"bsNone", 0},         {"bsSingle", 1},
                        {"bsSizeable", 2},    {"bsDialog", 3},       {"bsToolWindow", 4},   {"bsSizeToolWin", 5},
                        {"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2},       {"VK_RBUTTON", 2},
                        {"VK_CANCEL", 3},     {"VK_MBUTTON", 4},     {"VK_BACK", 8},        {"VK_TAB", 9},
                        {"VK_RETURN", 13},    {"VK_SHIFT", 16},      {"VK_CONTROL", 17},    {"VK_MENU", 18},
                        {"VK_PAUSE", 19},     {"VK_CAPITAL", 20},    {"VK_ESCAPE", 27},     {"VK_SPACE", 32},
                        {"VK_PRIOR", 33},     {"VK_NEXT", 34},       {"VK_END", 35},        {"VK_HOME", 36},
                        {"VK_LEFT", 37},      {"VK_UP", 38},         {"VK_RIGHT", 39},      {"VK_DOWN", 40},
                        {"VK_INSERT", 45},    {"VK_DELETE", 46},     {"VK_HELP", 47},       {"VK_LWIN", 91},
                        {"VK_RWIN", 92},      {"VK_APPS", 93},       {"VK_NUMPAD0", 96},    {"VK_NUMPAD1", 97},
                        {"VK_NUMPAD2", 98},   {"VK_NUMPAD3", 99},    {"VK_NUMPAD4", 100},   {"VK_NUMPAD5", 101},
                        {"VK_NUMPAD6", 102},  {"VK_NUMPAD7", 103},   {"VK_NUMPAD8", 104},   {"VK_NUMPAD9", 105},
                        {"VK_MULTIPLY", 106}, {"VK_ADD", 107},       {"VK_SEPARATOR", 108}, {"VK_SUBTRACT", 109},
                        {"VK_DECIMAL", 110},  {"VK_DIVIDE", 111},    {"VK_F1", 112},        {"VK_F2", 113},
                        {"VK_F3", 114},       {"VK_F4", 115},        {"VK_F5", 116},        {"VK_F6", 117},
                        {"VK_F7", 118},       {"VK_F8", 119},        {"VK_F9", 120},        {"VK_F10", 121},
                        {"VK_F11", 122},      {"VK_F12", 123},       {"VK_NUMLOCK", 144},   {"VK_SCROLL", 145},
                    });
    // These four types are declared as Integer types rather than enumerations. This matches the
    // bs... and ta... values above, which are registered as Integer constants rather than
    // enumeration members.
    for (const char* name : {"TFormBorderStyle", "TBorderStyle", "TAlignment", "TLeftRight"})
        s->AddType(QString::fromLatin1(name), fvtInt);
    // Sets, so a script can combine members; for example a TShiftState can hold ssShift and ssCtrl
    // together.
    addSet(s, "TShiftState", "ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble");
    addSet(s, "TAnchors", "akLeft, akTop, akRight, akBottom");
    addSet(s, "TBorderIcons", "biSystemMenu, biMinimize, biMaximize, biHelp");
    // From here on each type is an enumeration, so a value of it holds exactly one of the listed
    // names.
    addEnum(s, "TAlign", "alNone, alTop, alBottom, alLeft, alRight, alClient");
    addEnum(s, "TMouseButton", "mbLeft, mbRight, mbMiddle");
    addEnum(s, "TBevelCut", "bvNone, bvLowered, bvRaised, bvSpace");
    addEnum(s, "TTextLayout", "tlTop, tlCenter, tlBottom");
    addEnum(s, "TEditCharCase", "ecNormal, ecUpperCase, ecLowerCase");
    // TScrollStyle shares the ss prefix with TShiftState above, but no member name appears in both
    // lists.
    addEnum(s, "TScrollStyle", "ssNone, ssHorizontal, ssVertical, ssBoth");
    addEnum(s, "TComboBoxStyle", "csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable");
    addEnum(s, "TCheckBoxState", "cbUnchecked, cbChecked, cbGrayed");
    addEnum(s, "TListBoxStyle", "lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable");
    addEnum(s, "TWindowState", "wsNormal, wsMinimized, wsMaximized");
    addEnum(s, "TFormStyle", "fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop");
    addEnum(s, "TPosition",
            "poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, "
            "poDesktopCenter, poMainFormCenter, poOwnerFormCenter");
    addEnum(s, "TCloseAction", "caNone, caHide, caFree, caMinimize");
}

// Registers the extended-controls names. The module has only enumerations plus the Integer type
// TNumGlyphs, and no constants or functions.
TfsExtCtrlsNames::TfsExtCtrlsNames(TfsScript* s) : TfsRTTIModule(s)
{
    addEnum(s, "TShapeType", "stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle");
    // TBevelStyle, TBevelShape, TButtonState and TButtonStyle all use the bs prefix, but their
    // member names are distinct from one another within this module.
    addEnum(s, "TBevelStyle", "bsLowered, bsRaised");
    addEnum(s, "TBevelShape", "bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer");
    addEnum(s, "TResizeStyle", "rsNone, rsLine, rsUpdate, rsPattern");
    addEnum(s, "TButtonLayout", "blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom");
    addEnum(s, "TButtonState", "bsUp, bsDisabled, bsDown, bsExclusive");
    addEnum(s, "TButtonStyle", "bsAutoDetect, bsWin31, bsNew");
    addEnum(s, "TBitBtnKind",
            "bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, "
            "bkIgnore, bkAll");
    addEnum(s, "TTabPosition", "tpTop, tpBottom, tpLeft, tpRight");
    addEnum(s, "TTabStyle", "tsTabs, tsButtons, tsFlatButtons");
    addEnum(s, "TStatusPanelStyle", "psText, psOwnerDraw");
    addEnum(s, "TStatusPanelBevel", "pbNone, pbLowered, pbRaised");
    addEnum(s, "TSortType", "stNone, stData, stText, stBoth");
    addEnum(s, "TTrackBarOrientation", "trHorizontal, trVertical");
    addEnum(s, "TTickMark", "tmBottomRight, tmTopLeft, tmBoth");
    addEnum(s, "TTickStyle", "tsNone, tsAuto, tsManual");
    addEnum(s, "TProgressBarOrientation", "pbHorizontal, pbVertical");
    addEnum(s, "TIconArrangement", "iaTop, iaLeft");
    addEnum(s, "TListArrangement", "arAlignBottom, arAlignLeft, arAlignRight, arAlignTop, arDefault, arSnapToGrid");
    addEnum(s, "TViewStyle", "vsIcon, vsSmallIcon, vsList, vsReport");
    addEnum(s, "TToolButtonStyle", "tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider");
    addEnum(s, "TDateTimeKind", "dtkDate, dtkTime");
    addEnum(s, "TDTDateMode", "dmComboBox, dmUpDown");
    addEnum(s, "TDTDateFormat", "dfShort, dfLong");
    addEnum(s, "TDTCalAlignment", "dtaLeft, dtaRight");
    addEnum(s, "TCalDayOfWeek",
            "dowMonday, dowTuesday, dowWednesday, dowThursday, dowFriday, dowSaturday, "
            "dowSunday, dowLocaleDefault");
    // TNumGlyphs is an Integer type name with no listed values, so any Integer fits it.
    s->AddType(QStringLiteral("TNumGlyphs"), fvtInt);
}

// Registers the dialogs names: the option sets, the dialog enumerations, and three functions that
// call the UI services.
TfsDialogsNames::TfsDialogsNames(TfsScript* s) : TfsRTTIModule(s)
{
    // Each option set is a set type, so a script builds dialog options by combining members such
    // as ofReadOnly and ofFileMustExist.
    addSet(s, "TOpenOptions",
           "ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, "
           "ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, "
           "ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, "
           "ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, "
           "ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, "
           "ofForceShowHidden");
    addSet(s, "TColorDialogOptions", "cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor");
    addSet(s, "TFontDialogOptions",
           "fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, "
           "fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, "
           "fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, "
           "fdApplyButton");
    addSet(s, "TPrintDialogOptions",
           "poPrintToFile, poPageNums, poSelection, poWarning, poHelp, "
           "poDisablePrintToFile");
    // TMsgDlgButtons is a set, so one MessageDlg call can request several buttons, such as mbYes
    // and mbNo together.
    addSet(s, "TMsgDlgButtons",
           "mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, "
           "mbYesToAll, mbHelp");
    addEnum(s, "TFileEditStyle", "fsEdit, fsComboBox");
    addEnum(s, "TFontDialogDevice", "fdScreen, fdPrinter, fdBoth");
    addEnum(s, "TPrintRange", "prAllPages, prSelection, prPageNums");
    addEnum(s, "TMsgDlgType", "mtWarning, mtError, mtInformation, mtConfirmation, mtCustom");

    // The arguments arrive in declaration order. The message is read as text and the dialog type
    // as its Integer value. The button set is read through toInt64 and narrowed to unsigned before
    // being handed to messageDialog. Whatever Integer messageDialog returns becomes the script's
    // result.
    s->AddMethod(QStringLiteral("function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
                                "HelpCtx: Longint): Integer"),
                 [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs a) {
                     // The instance and class arguments are unused, because MessageDlg is a global
                     // function rather than a method.
                     return Variant(uiServices().messageDialog(a[0].toText(), a[1].toInt(), unsigned(a[2].toInt64())));
                 });
    // Returns the text the user entered, or ADefault when the query is not accepted.
    s->AddMethod(QStringLiteral("function InputBox(ACaption, APrompt, ADefault: string): string"),
                 [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs a) {
                     // The edit box starts with ADefault, because inputQuery both shows the value
                     // it is passed and writes the edited text back into it.
                     QString value = a[2].toText();
                     // A cancelled query could still leave an edited text in value, so resetting
                     // it to a[2] makes a cancel always give back ADefault. For example,
                     // InputBox('T', 'P', 'x') cancelled returns 'x'.
                     if (!uiServices().inputQuery(a[0].toText(), a[1].toText(), value))
                         value = a[2].toText();
                     return Variant(value);
                 });
    // Value is a var parameter. Changing a[2] here is what reaches the caller's variable, because
    // the call node writes each by-reference argument back from its argument slot after the call.
    s->AddMethod(QStringLiteral("function InputQuery(ACaption, APrompt: string; var Value: string): Boolean"),
                 [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs a) {
                     QString value = a[2].toText();
                     // The edit box starts with the variable's current text, so the user edits
                     // what the script already holds.
                     const bool ok = uiServices().inputQuery(a[0].toText(), a[1].toText(), value);
                     // On cancel a[2] is left untouched, so the caller's variable keeps its old
                     // text. Only an accepted query stores the edited text.
                     if (ok)
                         a[2] = Variant(value);
                     // The Boolean result tells the script whether Value was changed.
                     return Variant(ok);
                 });
}

} // namespace ormivex
