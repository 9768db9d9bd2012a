       PROCEDURE DIVISION.
           MOVE A TO B.
           ADD 1 TO N.
