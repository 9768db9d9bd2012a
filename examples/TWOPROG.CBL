      * TWOPROG - INVOICE DUE-DATE CHECK: A DRIVER AND ITS SUBPROGRAM
      * IN ONE SOURCE FILE, EACH CLOSED BY ITS END PROGRAM LINE.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. TWOPROG.

       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  WS-INVOICE.
           05  WS-INV-NO           PIC 9(6)  VALUE 104711.
           05  WS-INV-DAYS         PIC 9(3)  VALUE 45.
       01  WS-RESULT               PIC X.
           88  WS-OVERDUE                    VALUE "O".
           88  WS-IN-TERMS                   VALUE "T".

       PROCEDURE DIVISION.
       MAIN-PARA.
           CALL "DUECHK" USING WS-INV-DAYS WS-RESULT
           IF WS-OVERDUE
               DISPLAY "INVOICE " WS-INV-NO " IS OVERDUE"
           ELSE
               DISPLAY "INVOICE " WS-INV-NO " IS IN TERMS"
           END-IF
           CANCEL "DUECHK"
           STOP RUN.
       END PROGRAM TWOPROG.

      * DUECHK - SETS THE RESULT TO "O" PAST 30 DAYS, ELSE TO "T".
       IDENTIFICATION DIVISION.
       PROGRAM-ID. DUECHK.

       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  WS-LIMIT                PIC 9(3)  VALUE 30.
       LINKAGE SECTION.
       01  LK-DAYS                 PIC 9(3).
       01  LK-RESULT               PIC X.

       PROCEDURE DIVISION USING LK-DAYS LK-RESULT.
       CHECK-PARA.
           IF LK-DAYS > WS-LIMIT
               MOVE "O" TO LK-RESULT
           ELSE
               MOVE "T" TO LK-RESULT
           END-IF
           EXIT PROGRAM.
       END PROGRAM DUECHK.
