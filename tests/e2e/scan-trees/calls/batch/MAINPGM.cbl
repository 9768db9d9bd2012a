       IDENTIFICATION DIVISION.
       PROGRAM-ID. MAINPGM.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  WS-PGM      PIC X(8) VALUE 'SUBB'.
       01  WS-DYN      PIC X(8).
       01  WS-I        PIC 9(4).
       PROCEDURE DIVISION.
       MAIN-PARA.
           CALL 'SUBA'
           CALL WS-PGM
           MOVE 'SUBA' TO WS-DYN
           CALL WS-DYN
           CALL 'CEE3ABD'
           CALL 'NOWHERE'
           CALL 'SUBBENT'
           IF WS-I > 1 AND WS-I < 9
               PERFORM WORK-PARA UNTIL WS-I > 5
           END-IF
           STOP RUN.
       WORK-PARA.
           ADD 1 TO WS-I.
       LOST-PARA.
           DISPLAY 'NEVER'.
