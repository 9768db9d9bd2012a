       01  DATE-REC PIC 9(8).
