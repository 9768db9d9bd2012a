      *================================================================
      * CUSTUPD - CUSTOMER MASTER UPDATE
      * OLD MASTER + SORTED TRANSACTIONS -> NEW MASTER (BALANCED LINE)
      *================================================================
       IDENTIFICATION DIVISION.
       PROGRAM-ID. CUSTUPD.

       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OLD-MASTER ASSIGN TO "CUSTOLD.DAT"
               ORGANIZATION IS SEQUENTIAL.
           SELECT TRANS-FILE ASSIGN TO "CUSTTRN.DAT"
               ORGANIZATION IS SEQUENTIAL.
           SELECT NEW-MASTER ASSIGN TO "CUSTNEW.DAT"
               ORGANIZATION IS SEQUENTIAL.

       DATA DIVISION.
       FILE SECTION.
       FD  OLD-MASTER.
           COPY CUSTREC REPLACING LEADING ==CM-== BY ==OM-==.
       FD  TRANS-FILE.
           COPY TRANREC.
       FD  NEW-MASTER.
           COPY CUSTREC REPLACING LEADING ==CM-== BY ==NM-==.

       WORKING-STORAGE SECTION.
       01  WS-HIGH-KEY             PIC 9(8)  VALUE 99999999.
       01  WS-OLD-KEY              PIC 9(8).
       01  WS-TRAN-KEY             PIC 9(8).
       01  WS-REASON               PIC X(30).
       01  WS-COUNTS.
           05  WS-READ-MASTER      PIC 9(7)  VALUE ZERO.
           05  WS-READ-TRANS       PIC 9(7)  VALUE ZERO.
           05  WS-WRITTEN          PIC 9(7)  VALUE ZERO.
           05  WS-REJECTED         PIC 9(7)  VALUE ZERO.

       PROCEDURE DIVISION.
       MAIN-LINE SECTION.
       MAIN-START.
           OPEN INPUT OLD-MASTER TRANS-FILE
                OUTPUT NEW-MASTER
           PERFORM READ-MASTER
           PERFORM READ-TRANS
           PERFORM UNTIL WS-OLD-KEY = WS-HIGH-KEY
                     AND WS-TRAN-KEY = WS-HIGH-KEY
               EVALUATE TRUE
                   WHEN WS-OLD-KEY < WS-TRAN-KEY
                       PERFORM COPY-MASTER
                   WHEN WS-OLD-KEY = WS-TRAN-KEY
                       PERFORM APPLY-TRANSACTION
                   WHEN OTHER
                       PERFORM ADD-CUSTOMER
               END-EVALUATE
           END-PERFORM
           CLOSE OLD-MASTER TRANS-FILE NEW-MASTER
           DISPLAY "CUSTUPD MASTER " WS-READ-MASTER
                   " TRANS " WS-READ-TRANS
                   " WRITTEN " WS-WRITTEN
                   " REJECTED " WS-REJECTED
           GOBACK.

       UPDATE-RULES SECTION.
       APPLY-TRANSACTION.
           EVALUATE TRUE
               WHEN TR-CHANGE
                   MOVE TR-NAME TO OM-NAME
                   MOVE TR-CITY TO OM-CITY
               WHEN TR-PAYMENT
                   SUBTRACT TR-AMOUNT FROM OM-BALANCE
               WHEN TR-DELETE
                   SET OM-CLOSED TO TRUE
               WHEN OTHER
                   MOVE "CUSTOMER ALREADY ON FILE" TO WS-REASON
                   PERFORM 9000-REJECT-TRANSACTION
           END-EVALUATE
           PERFORM READ-TRANS.

       ADD-CUSTOMER.
           IF TR-ADD
               INITIALIZE NM-RECORD
               MOVE TR-CUST-NO TO NM-CUST-NO
               MOVE TR-NAME TO NM-NAME
               MOVE TR-CITY TO NM-CITY
               MOVE TR-AMOUNT TO NM-CREDIT-LIMIT
               SET NM-ACTIVE TO TRUE
               WRITE NM-RECORD
               ADD 1 TO WS-WRITTEN
           ELSE
               MOVE "NO SUCH CUSTOMER" TO WS-REASON
               PERFORM 9000-REJECT-TRANSACTION
           END-IF
           PERFORM READ-TRANS.

       COPY-MASTER.
           IF NOT OM-CLOSED
               WRITE NM-RECORD FROM OM-RECORD
               ADD 1 TO WS-WRITTEN
           END-IF
           PERFORM READ-MASTER.

       FILE-ACCESS SECTION.
       READ-MASTER.
           READ OLD-MASTER
               AT END MOVE WS-HIGH-KEY TO WS-OLD-KEY
               NOT AT END
                   MOVE OM-CUST-NO TO WS-OLD-KEY
                   ADD 1 TO WS-READ-MASTER
           END-READ.

       READ-TRANS.
           READ TRANS-FILE
               AT END MOVE WS-HIGH-KEY TO WS-TRAN-KEY
               NOT AT END
                   MOVE TR-CUST-NO TO WS-TRAN-KEY
                   ADD 1 TO WS-READ-TRANS
           END-READ.

           COPY CUSTERR.
