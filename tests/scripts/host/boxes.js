// Boxes from JScript: the dialog's answer is a button name in any letter case or a modal-result number.
// stdin: RETRY
// stdin: 5
ShowMessage(42);                                                    // expect: 42
Print(MessageDlg("Failed", mtError, mbAbort + mbRetry + mbIgnore, 0));  // expect: Failed
                                                                    // expect: 4
Print(MessageDlg("Failed", mtError, mbAbort + mbRetry + mbIgnore, 0));  // expect: Failed
                                                                    // expect: 5
Print(InputBox("Caption", "Name?", "none"));                        // expect: none
