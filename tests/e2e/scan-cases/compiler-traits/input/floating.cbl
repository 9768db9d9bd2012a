       IDENTIFICATION DIVISION.
       PROGRAM-ID. FLOAT.
       PROCEDURE DIVISION.
       *> NOTE
           MOVE A TO B.
           *> MOVE C TO D.
           STOP RUN.
