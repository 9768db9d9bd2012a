       01  ACCT-REC PIC 9(10).
