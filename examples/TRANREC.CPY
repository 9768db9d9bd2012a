      * CUSTOMER TRANSACTION RECORD, SORTED BY CUSTOMER NUMBER.
       01  TR-RECORD.
           05  TR-CUST-NO          PIC 9(8).
           05  TR-CODE             PIC X.
               88  TR-ADD                    VALUE "A".
               88  TR-CHANGE                 VALUE "C".
               88  TR-PAYMENT                VALUE "P".
               88  TR-DELETE                 VALUE "D".
           05  TR-NAME             PIC X(30).
           05  TR-CITY             PIC X(20).
           05  TR-AMOUNT           PIC S9(7)V99.
           05  FILLER              PIC X(12).
