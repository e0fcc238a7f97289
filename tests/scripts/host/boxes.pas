// Boxes and dialogs without a display show their text as a printed line; a dialog with several buttons
// reads the button's name, an empty line picks the first button and the end of input cancels.
// stdin: no
// stdin:
var r: Integer;
begin
  ShowMessage('Saved');                                    // expect: Saved
  r := MessageDlg('Replace?', mtConfirmation, mbYes + mbNo, 0);   // expect: Replace?
  if r = mrNo then Print('no');                            // expect: no
  r := MessageDlg('Again?', mtConfirmation, mbYes + mbNo, 0);     // expect: Again?
  if r = mrYes then Print('yes');                          // expect: yes
  r := MessageDlg('Last?', mtWarning, mbOK + mbCancel, 0);        // expect: Last?
  if r = mrCancel then Print('cancelled');                 // expect: cancelled
  r := MessageDlg('Done', mtInformation, mbOK, 0);               // expect: Done
  if r = mrOk then Print('ok');                            // expect: ok
  Print(InputBox('Caption', 'Name?', 'default'));          // expect: default
end.
