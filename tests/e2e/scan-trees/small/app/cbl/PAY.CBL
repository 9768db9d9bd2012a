       IDENTIFICATION DIVISION.
       PROGRAM-ID. PAY.
      * PAYS EVERYONE
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  A PIC 9.

       PROCEDURE DIVISION.
       MAIN SECTION.
           MOVE 1 TO A.
           ADD 1 TO A.
      *
           DISPLAY A.
           STOP RUN.
