// A form a script builds itself: a grid of labelled fields, a choice list, options, a list, notes and
// the usual buttons.
var
  Form1: TForm;
  Names: array[0..3] of String;
  i: Integer;
  L: TLabel;
  E: TEdit;
  Kind: TComboBox;
  Urgent, Gift: TCheckBox;
  Notes: TMemo;
  Items: TListBox;
  Box: TGroupBox;
  OkButton, CancelButton: TButton;
begin
  Form1 := TForm.Create(nil);
  Form1.Caption := 'New order';
  Form1.Width := 470;
  Form1.Height := 300;
  Form1.Position := poScreenCenter;
  Form1.BorderStyle := bsDialog;
  Names[0] := 'Customer';
  Names[1] := 'Address';
  Names[2] := 'Phone';
  Names[3] := 'E-mail';
  for i := 0 to 3 do
  begin
    L := TLabel.Create(Form1);
    L.Parent := Form1;
    L.Caption := Names[i] + ':';
    L.SetBounds(12, 16 + i * 32, 80, 20);
    E := TEdit.Create(Form1);
    E.Parent := Form1;
    E.SetBounds(96, 12 + i * 32, 200, 24);
  end;
  L := TLabel.Create(Form1);
  L.Parent := Form1;
  L.Caption := 'Kind:';
  L.SetBounds(12, 144, 80, 20);
  Kind := TComboBox.Create(Form1);
  Kind.Parent := Form1;
  Kind.Style := csDropDownList;
  Kind.Items.Add('Standard');
  Kind.Items.Add('Express');
  Kind.Items.Add('Pick-up');
  Kind.ItemIndex := 0;
  Kind.SetBounds(96, 140, 200, 24);
  Box := TGroupBox.Create(Form1);
  Box.Parent := Form1;
  Box.Caption := 'Options';
  Box.SetBounds(310, 8, 145, 80);
  Urgent := TCheckBox.Create(Form1);
  Urgent.Parent := Box;
  Urgent.Caption := 'Urgent';
  Urgent.SetBounds(10, 24, 120, 20);
  Urgent.Checked := True;
  Gift := TCheckBox.Create(Form1);
  Gift.Parent := Box;
  Gift.Caption := 'Gift wrap';
  Gift.SetBounds(10, 48, 120, 20);
  Items := TListBox.Create(Form1);
  Items.Parent := Form1;
  Items.SetBounds(310, 96, 145, 68);
  Items.Items.CommaText := 'Paper,Pens,Ink';
  Items.ItemIndex := 1;
  Notes := TMemo.Create(Form1);
  Notes.Parent := Form1;
  Notes.SetBounds(12, 176, 443, 70);
  Notes.Lines.Add('Deliver before noon.');
  OkButton := TButton.Create(Form1);
  OkButton.Parent := Form1;
  OkButton.Caption := 'OK';
  OkButton.Default := True;
  OkButton.ModalResult := mrOk;
  OkButton.SetBounds(294, 258, 75, 28);
  CancelButton := TButton.Create(Form1);
  CancelButton.Parent := Form1;
  CancelButton.Caption := 'Cancel';
  CancelButton.Cancel := True;
  CancelButton.ModalResult := mrCancel;
  CancelButton.SetBounds(380, 258, 75, 28);
  if Form1.ShowModal = mrOk then
    Msg_Add('Ordered: ' + Kind.Text);
  Form1.Free;
end.
