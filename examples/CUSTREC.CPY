      * CUSTOMER MASTER RECORD, 80 BYTES.
      * COPIED WITH REPLACING LEADING ==CM-== BY THE FILE'S PREFIX.
       01  CM-RECORD.
           05  CM-CUST-NO          PIC 9(8).
           05  CM-NAME             PIC X(30).
           05  CM-CITY             PIC X(20).
           05  CM-CREDIT-LIMIT     PIC 9(7)V99.
           05  CM-BALANCE          PIC S9(7)V99.
           05  CM-STATUS           PIC X.
               88  CM-ACTIVE                 VALUE "A".
               88  CM-CLOSED                 VALUE "C".
           05  FILLER              PIC X(3).
