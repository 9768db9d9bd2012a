       IDENTIFICATION DIVISION.
      * TEXT PAST COLUMN 80 IS NO CODE
       PROGRAM-ID. LONG.
       PROCEDURE DIVISION.
           MOVE A TO B.                                                                * COPY SELF.
           DISPLAY A.                                                                      
           STOP RUN.
