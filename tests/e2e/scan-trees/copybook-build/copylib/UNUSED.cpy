       01 NOBODY PIC X.
