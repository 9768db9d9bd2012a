      * CUSTOMER LOOKUP, NO SEQUENCE NUMBERS
       IDENTIFICATION DIVISION.
       PROGRAM-ID. CUSTLOOK.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  WS-KEY                   PIC X(10).
       01  WS-MESSAGE               PIC X(40) VALUE 'NOT FOUND'.
      *
       PROCEDURE DIVISION.
           MOVE SPACES TO WS-KEY.                                       CUSTLOOK
           MOVE 'CUSTOMER NOT IN THE FILE'                TO WS-MESSAGE.CUSTLOOK
           DISPLAY WS-MESSAGE.                                          CUSTLOOK   OLD LINE 14
      / PAGE TWO
           GOBACK.
