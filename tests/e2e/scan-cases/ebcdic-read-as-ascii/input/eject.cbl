       IDENTIFICATION DIVISION.
       PROGRAM-ID. EJECT.
       PROCEDURE DIVISION.
      /
           MOVE A TO B.
      / PAGE TWO
           STOP RUN.
