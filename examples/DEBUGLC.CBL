      * DEBUGLC - CHECK DIGIT VALIDATION OF ACCOUNT NUMBERS.
      * THE D LINES TRACE THE CALCULATION WHEN DEBUGGING MODE IS ON;
      * THE LOWER-CASE PARAGRAPHS WERE ADDED LATER, IN ANOTHER STYLE.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. DEBUGLC.

       ENVIRONMENT DIVISION.
       CONFIGURATION SECTION.
       SOURCE-COMPUTER. GNUCOBOL WITH DEBUGGING MODE.

       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  WS-ACCOUNT              PIC 9(9)  VALUE 123456782.
       01  WS-DIGITS REDEFINES WS-ACCOUNT.
           05  WS-DIGIT            PIC 9     OCCURS 9 TIMES.
       01  WS-IX                   PIC 99.
       01  WS-WEIGHT               PIC 9.
       01  WS-PRODUCT              PIC 99.
       01  WS-SUM                  PIC 9(4).
       01  WS-CHECK                PIC 9.
       01  ws-message              pic x(60).

       PROCEDURE DIVISION.
       MAIN-PARA.
           MOVE ZERO TO WS-SUM
           PERFORM VARYING WS-IX FROM 1 BY 1 UNTIL WS-IX > 8
               PERFORM ADD-WEIGHTED-DIGIT
           END-PERFORM
           COMPUTE WS-CHECK =
               FUNCTION MOD(10 - FUNCTION MOD(WS-SUM, 10), 10)
      D    DISPLAY "SUM " WS-SUM " CHECK " WS-CHECK
           IF WS-CHECK = WS-DIGIT (9)
               perform report-valid
           else
               perform report-invalid
           END-IF
           STOP RUN.

       ADD-WEIGHTED-DIGIT.
           IF FUNCTION MOD(WS-IX, 2) = 0
               MOVE 2 TO WS-WEIGHT
           ELSE
               MOVE 1 TO WS-WEIGHT
           END-IF
           MULTIPLY WS-DIGIT (WS-IX) BY WS-WEIGHT GIVING WS-PRODUCT
           IF WS-PRODUCT > 9
               SUBTRACT 9 FROM WS-PRODUCT
           END-IF
      D    DISPLAY "DIGIT " WS-IX " PRODUCT " WS-PRODUCT
           ADD WS-PRODUCT TO WS-SUM.

      * paragraphs below are maintained in lower case
       report-valid.
           move "ACCOUNT NUMBER CHECK DIGIT IS CORRECT FOR THE ACCOUNT
      -        " GIVEN" to ws-message
           display ws-message.

       report-invalid.
      d    display "expected check digit " WS-CHECK
           move "ACCOUNT NUMBER CHECK DIGIT IS WRONG" to ws-message
           display ws-message.
