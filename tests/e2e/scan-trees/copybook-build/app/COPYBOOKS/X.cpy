       01 X-REC PIC 9.
