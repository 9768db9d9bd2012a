       01 I-REC PIC X.
