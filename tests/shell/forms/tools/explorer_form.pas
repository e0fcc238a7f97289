// A form a script builds with the extended controls: a tool bar, a folder tree beside a splitter, pages
// with a file list in report style and a date picker, a shape and a bevel, and a status bar.
var
  Form1: TForm;
  Bar: TToolBar;
  B: TToolButton;
  Tree: TTreeView;
  Split: TSplitter;
  Pages: TPageControl;
  Files, Details: TTabSheet;
  List: TListView;
  Col: TListColumn;
  Item: TListItem;
  Root, Node: TTreeNode;
  Status: TStatusBar;
  Picker: TDateTimePicker;
  Lbl: TLabel;
  Shape: TShape;
  Bevel: TBevel;
  OkButton, CancelButton: TBitBtn;
  Bottom: TPanel;
  i: Integer;
begin
  Form1 := TForm.Create(nil);
  Form1.Caption := 'Documents';
  Form1.Width := 640;
  Form1.Height := 420;
  Form1.Position := poScreenCenter;

  Bar := TToolBar.Create(Form1);
  Bar.Parent := Form1;
  Bar.ShowCaptions := True;
  B := TToolButton.Create(Form1);
  B.Parent := Bar;
  B.Caption := 'New';
  B := TToolButton.Create(Form1);
  B.Parent := Bar;
  B.Caption := 'Open';
  B := TToolButton.Create(Form1);
  B.Parent := Bar;
  B.Style := tbsSeparator;
  B := TToolButton.Create(Form1);
  B.Parent := Bar;
  B.Caption := 'Delete';

  Status := TStatusBar.Create(Form1);
  Status.Parent := Form1;
  Status.Panels.Add.Text := '3 files';
  Status.Panels.Items[0].Width := 120;
  Status.Panels.Add.Text := 'Ready';

  Bottom := TPanel.Create(Form1);
  Bottom.Parent := Form1;
  Bottom.Align := alBottom;
  Bottom.Height := 40;
  Bottom.BevelOuter := bvNone;
  OkButton := TBitBtn.Create(Form1);
  OkButton.Parent := Bottom;
  OkButton.Kind := bkOK;
  OkButton.SetBounds(460, 8, 80, 25);
  OkButton.Anchors := akRight + akTop;
  CancelButton := TBitBtn.Create(Form1);
  CancelButton.Parent := Bottom;
  CancelButton.Kind := bkCancel;
  CancelButton.SetBounds(548, 8, 80, 25);

  Tree := TTreeView.Create(Form1);
  Tree.Parent := Form1;
  Tree.Align := alLeft;
  Tree.Width := 170;
  Root := Tree.Items.Add(nil, 'Documents');
  Node := Tree.Items.AddChild(Root, 'Letters');
  Tree.Items.AddChild(Node, '2025');
  Tree.Items.AddChild(Node, '2026');
  Tree.Items.AddChild(Root, 'Invoices');
  Tree.Items.AddChild(Root, 'Reports');
  Tree.FullExpand;
  Tree.Selected := Node;
  Split := TSplitter.Create(Form1);
  Split.Parent := Form1;

  Pages := TPageControl.Create(Form1);
  Pages.Parent := Form1;
  Pages.Align := alClient;
  Files := TTabSheet.Create(Form1);
  Files.Caption := 'Files';
  Files.PageControl := Pages;
  Details := TTabSheet.Create(Form1);
  Details.Caption := 'Details';
  Details.PageControl := Pages;

  List := TListView.Create(Form1);
  List.Parent := Files;
  List.Align := alClient;
  List.ViewStyle := vsReport;
  Col := List.Columns.Add;
  Col.Caption := 'Name';
  Col.Width := 200;
  Col := List.Columns.Add;
  Col.Caption := 'Size';
  Col.Width := 80;
  Col.Alignment := taRightJustify;
  Col := List.Columns.Add;
  Col.Caption := 'Modified';
  Col.Width := 120;
  for i := 1 to 3 do
  begin
    Item := List.Items.Add;
    Item.Caption := 'letter' + IntToStr(i) + '.txt';
    Item.SubItems.Add(IntToStr(i * 1024));
    Item.SubItems.Add('2026-12-0' + IntToStr(i));
  end;
  List.ItemIndex := 0;

  Lbl := TLabel.Create(Form1);
  Lbl.Parent := Details;
  Lbl.SetBounds(16, 20, 80, 16);
  Lbl.Caption := 'Due date:';
  Picker := TDateTimePicker.Create(Form1);
  Picker.Parent := Details;
  Picker.SetBounds(100, 16, 140, 24);
  Picker.Date := EncodeDate(2026, 12, 24);
  Shape := TShape.Create(Form1);
  Shape.Parent := Details;
  Shape.SetBounds(16, 60, 60, 40);
  Shape.Shape := stRoundRect;
  Shape.Brush.Color := clSkyBlue;
  Bevel := TBevel.Create(Form1);
  Bevel.Parent := Details;
  Bevel.SetBounds(16, 120, 300, 2);
  Bevel.Shape := bsTopLine;

  Form1.ShowModal;
  Form1.Free;
end.
