      * RECORD LAYOUT
       01  REC.
           05  REC-ID   PIC X(8).
           05  REC-AMT  PIC 9(7).
