      *----------------------------------------------------------------
      * ORDSQL - OPEN ORDER LISTING FROM THE ORDERS TABLE
      * NEEDS AN SQL PRECOMPILER BEFORE IT IS COMPILED.
      *----------------------------------------------------------------
       IDENTIFICATION DIVISION.
       PROGRAM-ID. ORDSQL.

       DATA DIVISION.
       WORKING-STORAGE SECTION.
           EXEC SQL INCLUDE SQLCA END-EXEC.

           EXEC SQL BEGIN DECLARE SECTION END-EXEC.
       01  HV-ORDER-NO             PIC 9(9).
       01  HV-CUST-NO              PIC 9(8).
       01  HV-ORDER-DATE           PIC X(10).
       01  HV-AMOUNT               PIC S9(9)V99 COMP-3.
       01  HV-STATUS               PIC X.
           EXEC SQL END DECLARE SECTION END-EXEC.

       01  WS-ORDER-COUNT          PIC 9(7)  VALUE ZERO.
       01  WS-OPEN-AMOUNT          PIC S9(11)V99 COMP-3 VALUE ZERO.
       01  WS-AMOUNT-OUT           PIC -(9)9.99.
       01  WS-SQLCODE-OUT          PIC -(8)9.

       PROCEDURE DIVISION.
       MAIN-PARA.
           EXEC SQL
               DECLARE ORDCUR CURSOR FOR
                   SELECT ORDER_NO, CUST_NO, ORDER_DATE, AMOUNT
                     FROM ORDERS
                    WHERE STATUS = 'O'
                    ORDER BY CUST_NO, ORDER_NO
           END-EXEC
           EXEC SQL OPEN ORDCUR END-EXEC
           IF SQLCODE NOT = 0
               GO TO SQL-ERROR
           END-IF
           PERFORM FETCH-ORDER
           PERFORM UNTIL SQLCODE = 100
               ADD 1 TO WS-ORDER-COUNT
               ADD HV-AMOUNT TO WS-OPEN-AMOUNT
               MOVE HV-AMOUNT TO WS-AMOUNT-OUT
               DISPLAY HV-CUST-NO " " HV-ORDER-NO " "
                       HV-ORDER-DATE " " WS-AMOUNT-OUT
               PERFORM FETCH-ORDER
           END-PERFORM
           EXEC SQL CLOSE ORDCUR END-EXEC
           MOVE WS-OPEN-AMOUNT TO WS-AMOUNT-OUT
           DISPLAY "OPEN ORDERS: " WS-ORDER-COUNT
                   "  AMOUNT: " WS-AMOUNT-OUT
           EXEC SQL COMMIT WORK END-EXEC
           GOBACK.

       FETCH-ORDER.
           EXEC SQL
               FETCH ORDCUR
                INTO :HV-ORDER-NO, :HV-CUST-NO,
                     :HV-ORDER-DATE, :HV-AMOUNT
           END-EXEC
           IF SQLCODE NOT = 0 AND SQLCODE NOT = 100
               GO TO SQL-ERROR
           END-IF.

       SQL-ERROR.
           MOVE SQLCODE TO WS-SQLCODE-OUT
           DISPLAY "ORDSQL SQL ERROR " WS-SQLCODE-OUT
           EXEC SQL ROLLBACK WORK END-EXEC
           MOVE 8 TO RETURN-CODE
           STOP RUN.
