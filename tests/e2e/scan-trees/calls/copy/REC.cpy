       01  REC.
           05  REC-KEY     PIC X(8).
