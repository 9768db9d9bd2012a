       01  OLD-REC PIC X.
