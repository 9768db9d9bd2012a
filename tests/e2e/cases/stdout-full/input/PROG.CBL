       PROGRAM-ID. FULL.
       PROCEDURE DIVISION.
           ADD 1 TO A
           CALL "X"
           DISPLAY A
           MOVE A TO B
           STOP RUN.
