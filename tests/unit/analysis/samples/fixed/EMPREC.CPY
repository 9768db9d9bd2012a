      * EMPLOYEE RECORD
        01  EMP-REC.
            05  EMP-ID            PIC 9(6).
            05  EMP-NAME          PIC X(30).

            05  EMP-PAY           PIC 9(7)V99.
            05  FILLER            PIC X(10).
